#pragma once

#include <QObject>

// Where the last load of one scenario stands.
namespace learn_scenario_detail_status {
Q_NAMESPACE

enum class LearnScenarioDetailStatus { loading, ready, notFound, error };
Q_ENUM_NS(LearnScenarioDetailStatus)

} // namespace learn_scenario_detail_status

using LearnScenarioDetailStatus = learn_scenario_detail_status::LearnScenarioDetailStatus;
