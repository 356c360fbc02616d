#pragma once

#include "features/learn/models/learn_scenario_summary.h"

#include <QJsonObject>
#include <QList>

// The answer of the scenario list: its items in the backend's order.
struct LearnScenarioList {
    QList<LearnScenarioSummary> items;

    // Throws JsonDecodeError when anything in it has the wrong type.
    static LearnScenarioList fromJson(const QJsonObject& json);
};
