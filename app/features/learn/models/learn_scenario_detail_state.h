#pragma once

#include "features/learn/models/learn_scenario_detail.h"
#include "features/learn/models/learn_scenario_detail_status.h"

#include <QMetaType>
#include <QString>

#include <optional>

// One scenario: where its load stands, the detail of the last successful load (kept while a
// reload runs and after it failed, dropped when the scenario is not found) and the message key
// of a failed load.
class LearnScenarioDetailState {
public:
    // The start: loading, no detail.
    LearnScenarioDetailState() = default;

    LearnScenarioDetailStatus status() const { return m_status; }
    const std::optional<LearnScenarioDetail>& detail() const { return m_detail; }
    const std::optional<QString>& errorKey() const { return m_errorKey; }

    // Keeps the detail, drops the key.
    LearnScenarioDetailState loading() const;
    static LearnScenarioDetailState ready(LearnScenarioDetail detail);
    static LearnScenarioDetailState notFound();
    // Keeps the detail.
    LearnScenarioDetailState failed(QString errorKey) const;

    bool operator==(const LearnScenarioDetailState& other) const = default;

private:
    LearnScenarioDetailStatus m_status = LearnScenarioDetailStatus::loading;
    std::optional<LearnScenarioDetail> m_detail;
    std::optional<QString> m_errorKey;
};

Q_DECLARE_METATYPE(LearnScenarioDetailState)
