#pragma once

#include "core/state/provider.h"
#include "features/learn/models/learn_scenario_detail.h"
#include "features/learn/models/learn_scenario_summary.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// Where the learning scenarios come from. Both calls throw LearnException.
class LearnRepository {
public:
    virtual ~LearnRepository() = default;

    virtual QCoro::Task<QList<LearnScenarioSummary>> fetchScenarios(QString languageCode) = 0;
    virtual QCoro::Task<LearnScenarioDetail> fetchScenarioDetail(QString scenarioId,
                                                                 QString languageCode) = 0;
};

// A LearnApiRepository over the API client and the token storage; rebuilt with either.
extern const Provider<LearnRepository> learnRepositoryProvider;
