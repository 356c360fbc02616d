/*
 * Derives the next list state from the current one without changing it.
 */
#include "features/learn/models/learn_scenarios_state.h"

LearnScenariosState LearnScenariosState::copyWith(LearnScenariosStatus status,
                                                  std::optional<QList<LearnScenarioSummary>> items,
                                                  std::optional<QString> errorKey) const
{
    LearnScenariosState next;
    next.m_status = status;
    // Only omitted items keep the old ones; an empty list that is passed in replaces them.
    next.m_items = items ? std::move(*items) : m_items;
    next.m_errorKey = std::move(errorKey);
    return next;
}
