#pragma once

#include <QObject>

// Where the last load of the scenario list stands.
namespace learn_scenarios_status {
Q_NAMESPACE

enum class LearnScenariosStatus { loading, ready, error };
Q_ENUM_NS(LearnScenariosStatus)

} // namespace learn_scenarios_status

using LearnScenariosStatus = learn_scenarios_status::LearnScenariosStatus;
