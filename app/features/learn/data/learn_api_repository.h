#pragma once

#include "features/learn/data/learn_repository.h"

class AppApiClient;
class LearnException;
class TokenStorage;

// The learning scenarios from the backend, signed in, with the interface language as the
// request's language. Backend errors become message keys; "NOT_FOUND" becomes the not-found
// failure.
class LearnApiRepository final : public LearnRepository {
public:
    LearnApiRepository(AppApiClient& api, TokenStorage& tokens);

    QCoro::Task<QList<LearnScenarioSummary>> fetchScenarios(QString languageCode) override;
    QCoro::Task<LearnScenarioDetail> fetchScenarioDetail(QString scenarioId,
                                                         QString languageCode) override;

    // The path of one scenario: the id as one percent-encoded segment.
    static QString scenarioPath(const QString& scenarioId);
    static LearnException mapApiError(const QString& code);

private:
    QCoro::Task<QString> requireAccessToken();

    AppApiClient& m_api;
    TokenStorage& m_tokens;
};
