/*
 * Carries out the steps of a QR sign-in as single backend calls. Each public call builds its path
 * from the ticket, starts the request on the API client and passes the running task through
 * mappingFailures, which turns a failure into an AuthException with a QR message key. Scan,
 * confirm and cancel first fetch the stored access token and stop there without one; creating and
 * polling a ticket send no token, since that device is not signed in yet.
 */
#include "features/auth/data/qr_login_repository.h"

#include "core/logger/app_logger.h"
#include "core/network/api_failure_mapping.h"
#include "core/network/app_api_client.h"
#include "core/state/provider_container.h"
#include "core/storage/token_storage.h"
#include "features/auth/models/auth_exception.h"

#include <QHash>
#include <QUrl>

const Provider<QrLoginRepository>
    qrLoginRepositoryProvider(QStringLiteral("qrLoginRepository"), [](Ref& ref) {
        return std::make_unique<QrLoginRepository>(ref.watch(appApiClientProvider),
                                                   ref.watch(tokenStorageProvider));
    });

namespace {

const QString kTicketsPath = QStringLiteral("/auth/qr-login/tickets");
const QString kScanAction = QStringLiteral("/scan");
const QString kConfirmAction = QStringLiteral("/confirm");
const QString kCancelAction = QStringLiteral("/cancel");
const QString kCreateFailed = QStringLiteral("Create qr login ticket failed");
const QString kStatusFailed = QStringLiteral("Get qr login ticket status failed");
const QString kScanFailed = QStringLiteral("Scan qr login ticket failed");
const QString kConfirmFailed = QStringLiteral("Confirm qr login ticket failed");
const QString kCancelFailed = QStringLiteral("Cancel qr login ticket failed");

// Runs one call and turns its failures into the QR error keys, logging what is not a backend
// answer under `failureLog`.
template <class Result>
QCoro::Task<Result> mappingFailures(QCoro::Task<Result> call, QString failureLog)
{
    // The fallback key is the same one that mapApiError gives for an unknown code, so the user
    // sees one general message for both kinds of failure.
    return mappingApiFailures<AuthException>(std::move(call), &QrLoginRepository::mapApiError,
                                             std::move(failureLog),
                                             QStringLiteral("errorRequestFailed"));
}

} // namespace

QrLoginRepository::QrLoginRepository(AppApiClient& api, TokenStorage& tokens)
    : m_api(api)
    , m_tokens(tokens)
{}

QString QrLoginRepository::ticketPath(const QString& ticket, const QString& action)
{
    // Encoding keeps a ticket with reserved characters inside its own segment: "a/b" with "/scan"
    // ends in "/tickets/a%2Fb/scan", where the raw text would add a path level. The encoded bytes
    // are plain ASCII, so reading them as Latin-1 loses nothing. `action` is appended unencoded
    // and must bring its own slash.
    return kTicketsPath + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(ticket)) + action;
}

QString QrLoginRepository::mapApiError(const QString& code)
{
    // Built once, on the first call. The lookup is exact and case-sensitive:
    // "qrLoginTicketExpired" gives "errorQrTicketExpired", while a code not listed here, or an
    // empty one, gives "errorRequestFailed".
    static const QHash<QString, QString> keys{
        {QStringLiteral("qrLoginTicketNotFound"), QStringLiteral("errorQrTicketNotFound")},
        {QStringLiteral("qrLoginTicketExpired"), QStringLiteral("errorQrTicketExpired")},
        {QStringLiteral("qrLoginTicketInvalidState"), QStringLiteral("errorQrTicketInvalidState")},
        {QStringLiteral("UNAUTHORIZED"), QStringLiteral("errorUnauthorized")},
        {QStringLiteral("INTERNAL_ERROR"), QStringLiteral("errorInternalError")},
    };
    return keys.value(code, QStringLiteral("errorRequestFailed"));
}

// A missing token and an empty one are treated alike, so a caller that gets past the co_await
// holds a non-empty token.
QCoro::Task<QString> QrLoginRepository::requireAccessToken()
{
    const std::optional<QString> token = co_await m_tokens.readAccessToken();
    if (!token || token->isEmpty()) {
        throw AuthException(QStringLiteral("errorUnauthorized"));
    }
    co_return *token;
}

QCoro::Task<QrLoginTicket> QrLoginRepository::createTicket()
{
    co_return co_await mappingFailures(m_api.post(kTicketsPath, QrLoginTicket::fromJson),
                                       kCreateFailed);
}

// Asks for the state once; repeating the question is up to the caller. The empty default action
// makes the path end at the ticket itself.
QCoro::Task<QrLoginTicketState> QrLoginRepository::getTicketStatus(QString ticket)
{
    co_return co_await mappingFailures(m_api.get(ticketPath(ticket), QrLoginTicketState::fromJson),
                                       kStatusFailed);
}

QCoro::Task<QrLoginScanResult> QrLoginRepository::scanTicket(QString ticket)
{
    AppApiClient::PostOptions options;
    // Awaited before the request is created, so nothing is sent without a token. The exception
    // thrown for it is already an AuthException and leaves without passing through
    // mappingFailures. `ticket` is taken by value because it is still needed after this
    // suspension.
    options.accessToken = co_await requireAccessToken();
    const QString path = ticketPath(ticket, kScanAction);
    co_return co_await mappingFailures(m_api.post(path, QrLoginScanResult::fromJson, options),
                                       kScanFailed);
}

QCoro::Task<void> QrLoginRepository::confirmTicket(QString ticket)
{
    AppApiClient::PostOptions options;
    options.accessToken = co_await requireAccessToken();
    const QString path = ticketPath(ticket, kConfirmAction);
    // ignoreApiData stands where the other calls pass a fromJson: only success or failure counts
    // here, and the task carries no value.
    co_await mappingFailures(m_api.post(path, ignoreApiData, options), kConfirmFailed);
}

QCoro::Task<void> QrLoginRepository::cancelTicket(QString ticket)
{
    AppApiClient::PostOptions options;
    options.accessToken = co_await requireAccessToken();
    const QString path = ticketPath(ticket, kCancelAction);
    co_await mappingFailures(m_api.post(path, ignoreApiData, options), kCancelFailed);
}
