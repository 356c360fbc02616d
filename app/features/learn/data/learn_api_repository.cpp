/*
 * Fetches the scenario list or one scenario with the user's token and turns failures into
 * LearnException. Both fetches take the same path: requireAccessToken() comes first, so nothing is
 * sent without a token, then a GET is made with the decoder for its answer. Errors that carry a
 * backend code go through mapApiError(), while other standard exceptions are logged and reduced to
 * one general key.
 */
#include "features/learn/data/learn_api_repository.h"

#include "core/logger/app_logger.h"
#include "core/logger/log_stack_trace.h"
#include "core/network/api_exception.h"
#include "core/network/app_api_client.h"
#include "core/state/provider_container.h"
#include "core/storage/token_storage.h"
#include "features/learn/models/learn_exception.h"
#include "features/learn/models/learn_scenario_list.h"

#include <QUrl>

const Provider<LearnRepository> learnRepositoryProvider(
    QStringLiteral("learnRepository"), [](Ref& ref) -> std::unique_ptr<LearnRepository> {
        return std::make_unique<LearnApiRepository>(ref.watch(appApiClientProvider),
                                                    ref.watch(tokenStorageProvider));
    });

namespace {

const QString kScenariosPath = QStringLiteral("/learn/scenarios");

// Unwraps the decoded answer so that the request yields the plain list its caller returns.
QList<LearnScenarioSummary> listItems(const QJsonObject& data)
{
    return LearnScenarioList::fromJson(data).items;
}

} // namespace

LearnApiRepository::LearnApiRepository(AppApiClient& api, TokenStorage& tokens)
    : m_api(api)
    , m_tokens(tokens)
{}

// For example, "a/b" gives "/learn/scenarios/a%2Fb". The encoded id is pure ASCII, so reading it
// as Latin-1 loses nothing.
QString LearnApiRepository::scenarioPath(const QString& scenarioId)
{
    // The backend's ids are URL-safe; encoding keeps any other id inside its one segment, so an
    // id can never reach another endpoint with the user's token.
    return kScenariosPath + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(scenarioId));
}

// Codes are compared exactly, including case. An unknown code ends as "errorRequestFailed", and
// "NOT_FOUND" is the one result without a message key.
LearnException LearnApiRepository::mapApiError(const QString& code)
{
    if (code == QLatin1String("NOT_FOUND")) {
        return LearnException::notFoundFailure();
    }
    if (code == QLatin1String("UNAUTHORIZED")) {
        return LearnException(QStringLiteral("errorUnauthorized"));
    }
    if (code == QLatin1String("INTERNAL_ERROR")) {
        return LearnException(QStringLiteral("errorInternalError"));
    }
    return LearnException(QStringLiteral("errorRequestFailed"));
}

QCoro::Task<QString> LearnApiRepository::requireAccessToken()
{
    const std::optional<QString> token = co_await m_tokens.readAccessToken();
    // A stored but empty token counts as signed out, just like a missing one, and gives the same
    // key as the backend's "UNAUTHORIZED".
    if (!token || token->isEmpty()) {
        throw LearnException(QStringLiteral("errorUnauthorized"));
    }
    co_return *token;
}

QCoro::Task<QList<LearnScenarioSummary>> LearnApiRepository::fetchScenarios(QString languageCode)
{
    // Taken before the first suspension, so the request made after the token arrives does not
    // reach through this object. The client itself must still outlive the call.
    AppApiClient& api = m_api;
    try {
        AppApiClient::GetOptions options;
        options.accessToken = co_await requireAccessToken();
        options.language = languageCode;
        co_return co_await api.get(kScenariosPath, listItems, options);
    } catch (const ApiException& error) {
        throw mapApiError(error.code());
    } catch (const LearnException&) {
        // Has to stand before the std::exception handler, which would also match and turn the
        // "errorUnauthorized" of a missing token into "errorRequestFailed".
        throw;
    } catch (const std::exception& error) {
        // The cause is logged here because the exception thrown next carries only the general key.
        AppLogger::e(QStringLiteral("Fetch learn scenarios failed"), error,
                     LogStackTrace::current());
        throw LearnException(QStringLiteral("errorRequestFailed"));
    }
}

QCoro::Task<LearnScenarioDetail> LearnApiRepository::fetchScenarioDetail(QString scenarioId,
                                                                         QString languageCode)
{
    AppApiClient& api = m_api;
    try {
        AppApiClient::GetOptions options;
        options.accessToken = co_await requireAccessToken();
        options.language = languageCode;
        co_return co_await api.get(scenarioPath(scenarioId), LearnScenarioDetail::fromJson,
                                   options);
    } catch (const ApiException& error) {
        // An unknown scenario leaves here with notFound() true, which lets a caller tell it from a
        // load that failed.
        throw mapApiError(error.code());
    } catch (const LearnException&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Fetch learn scenario detail failed"), error,
                     LogStackTrace::current());
        throw LearnException(QStringLiteral("errorRequestFailed"));
    }
}
