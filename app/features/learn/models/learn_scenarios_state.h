#pragma once

#include "features/learn/models/learn_scenario_summary.h"
#include "features/learn/models/learn_scenarios_status.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// The scenario list: where its load stands, the items of the last successful load (kept while a
// reload runs and after it failed) and the message key of a failed load.
class LearnScenariosState {
public:
    // The start: loading, no items.
    LearnScenariosState() = default;

    LearnScenariosStatus status() const { return m_status; }
    const QList<LearnScenarioSummary>& items() const { return m_items; }
    const std::optional<QString>& errorKey() const { return m_errorKey; }

    // The status is always given; omitted items stay and an omitted error key is cleared.
    LearnScenariosState copyWith(LearnScenariosStatus status,
                                 std::optional<QList<LearnScenarioSummary>> items = std::nullopt,
                                 std::optional<QString> errorKey = std::nullopt) const;

    bool operator==(const LearnScenariosState& other) const = default;

private:
    LearnScenariosStatus m_status = LearnScenariosStatus::loading;
    QList<LearnScenarioSummary> m_items;
    std::optional<QString> m_errorKey;
};

Q_DECLARE_METATYPE(LearnScenariosState)
