/*
 * Fetches the IM sign-in record through the API client with the caller's access token. Failures of
 * the request are turned into an AuthException, with keyOf choosing the message key from the
 * status and error code.
 */
#include "features/im/data/im_repository.h"

#include "core/logger/app_logger.h"
#include "core/network/api_exception.h"
#include "core/network/app_api_client.h"
#include "core/state/provider_container.h"
#include "features/auth/models/auth_exception.h"

const Provider<ImRepository> imRepositoryProvider(QStringLiteral("imRepository"), [](Ref& ref) {
    return std::make_unique<ImRepository>(ref.watch(appApiClientProvider));
});

namespace {

const QString kUnauthorized = QStringLiteral("errorUnauthorized");
const QString kImUnavailable = QStringLiteral("errorImUnavailable");

// The status code is tested before the code: a 401 is unauthorized whatever its body says.
QString keyOf(const ApiException& error)
{
    // A 401 with the code IM_UNAVAILABLE ends here and never reaches the later tests; so does a
    // 403 with the code UNAUTHORIZED.
    if (error.statusCode() == 401 || error.code() == QLatin1String("UNAUTHORIZED")) {
        return kUnauthorized;
    }
    if (error.code() == QLatin1String("IM_UNAVAILABLE")) {
        return kImUnavailable;
    }
    if (error.code() == QLatin1String("INTERNAL_ERROR")) {
        return QStringLiteral("errorInternalError");
    }
    return QStringLiteral("errorRequestFailed");
}

} // namespace

ImRepository::ImRepository(AppApiClient& api)
    : m_api(api)
{}

QCoro::Task<ImUserSig> ImRepository::fetchUserSig(QString accessToken)
{
    AppLogger::i(QStringLiteral("Fetch IM UserSig"));
    AppApiClient::GetOptions options;
    options.accessToken = std::move(accessToken);
    try {
        // The await has to stay inside the try, or exceptions from the request would pass the
        // handlers below.
        co_return co_await m_api.get(QStringLiteral("/im/usersig"), ImUserSig::fromJson, options);
    } catch (const ApiException& error) {
        throw AuthException(keyOf(error));
    } catch (const std::exception& error) {
        // Handlers are tried in order, so an ApiException keeps the key of its own code, and other
        // standard exceptions are logged and reported as IM being unavailable.
        AppLogger::e(QStringLiteral("Fetch IM UserSig failed"), error, LogStackTrace::current());
        throw AuthException(kImUnavailable);
    }
}
