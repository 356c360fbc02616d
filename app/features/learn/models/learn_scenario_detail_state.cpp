/*
 * Builds each new state from the defaults and carries over only what should survive, so a field
 * that is not set here is reset.
 */
#include "features/learn/models/learn_scenario_detail_state.h"

LearnScenarioDetailState LearnScenarioDetailState::loading() const
{
    // A default state already has the loading status and no error key, so only the detail needs
    // copying.
    LearnScenarioDetailState next;
    next.m_detail = m_detail;
    return next;
}

LearnScenarioDetailState LearnScenarioDetailState::ready(LearnScenarioDetail detail)
{
    LearnScenarioDetailState next;
    next.m_status = LearnScenarioDetailStatus::ready;
    next.m_detail = std::move(detail);
    return next;
}

// Static, so no earlier detail can slip into the result.
LearnScenarioDetailState LearnScenarioDetailState::notFound()
{
    LearnScenarioDetailState next;
    next.m_status = LearnScenarioDetailStatus::notFound;
    return next;
}

LearnScenarioDetailState LearnScenarioDetailState::failed(QString errorKey) const
{
    LearnScenarioDetailState next;
    next.m_status = LearnScenarioDetailStatus::error;
    next.m_detail = m_detail;
    next.m_errorKey = std::move(errorKey);
    return next;
}
