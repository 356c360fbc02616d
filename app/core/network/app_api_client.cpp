/*
 * Sends the app's HTTP requests and turns each answer into a JSON object, an event stream or an
 * exception. The request builders merge the common parameters into a Request, startReply puts it
 * on the wire, and sendOnce or openEventStream waits for the answer. sendForData and postSse sit
 * on top: on a 401 they ask the refresher for a new token and send the same Request at most once
 * more. These are coroutines, and the client can be destroyed while they wait, so they hold a
 * QPointer to it and test that before touching members again.
 */
#include "core/network/app_api_client.h"

#include "core/config/app_config.h"
#include "core/config/package_info_provider.h"
#include "core/logger/app_logger.h"
#include "core/network/api_answer_reader.h"
#include "core/network/api_exception.h"
#include "core/network/api_limits.h"
#include "core/network/api_log_masking.h"
#include "core/network/api_transport_error.h"
#include "core/network/json_text.h"
#include "core/network/one_shot_request_body.h"
#include "core/network/reply_awaiter.h"
#include "core/network/reply_body_reader.h"
#include "core/network/response_text_decoder.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>

namespace {

const QString kApiPrefix = QStringLiteral("/api/app/v1");

// How much of an answer may wait in the network layer until it is read: past it the transfer
// pauses, so an answer is never buffered beyond what its reader accepts.
constexpr qint64 kReadBufferBytes = 64 * 1024;

// Qt hands a reply's read buffer size to its HTTP thread only once the request has started, a
// queued step after the reply is made: a size set at once is lost. So it is set on the next turn,
// after that step, and again when the response head arrives, whatever the order of those steps.
void limitReadBuffer(QNetworkReply* reply)
{
    const auto apply = [reply]() { reply->setReadBufferSize(kReadBufferBytes); };
    // The reply is the context object as well as the target, so a queued call is dropped if the
    // reply is destroyed first.
    QMetaObject::invokeMethod(reply, apply, Qt::QueuedConnection);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, apply,
                     Qt::SingleShotConnection);
}

// Escapes everything but letters, digits and "-._~", so a value cannot break the query apart: "a
// b&c" becomes "a%20b%26c".
QString encodeQueryComponent(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The body goes in second, so where both hold a key the caller's value replaces the common one.
QJsonObject mergedOver(const QList<std::pair<QString, QString>>& common, const QJsonObject& body)
{
    QJsonObject merged;
    for (const auto& [key, value] : common) {
        merged.insert(key, value);
    }
    for (auto it = body.begin(); it != body.end(); ++it) {
        merged.insert(it.key(), it.value());
    }
    return merged;
}

// The request's answer, unless the reply never got one: errors of the connection itself
// (refused, reset, broken while reading) and of the HTTP framing reach the caller as
// transport errors; an HTTP error status is an answer like any other.
bool hasHttpAnswer(const QNetworkReply& reply)
{
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        return false;
    }
    // Qt numbers connection and proxy errors below ContentAccessDenied (201) and the errors made
    // from HTTP statuses above it. A 404 gives ContentNotFoundError (203) and counts as an answer;
    // RemoteHostClosedError (2) does not, even when a status had already arrived. ProtocolFailure
    // (399) lies in the upper range and has to be excluded by name.
    const QNetworkReply::NetworkError error = reply.error();
    return error == QNetworkReply::NoError ||
           (error >= QNetworkReply::ContentAccessDenied &&
            error != QNetworkReply::ProtocolFailure && error != QNetworkReply::UnknownNetworkError);
}

[[noreturn]] void throwTransportError(const QNetworkReply* reply)
{
    if (!reply) {
        throw ApiTransportError(QNetworkReply::OperationCanceledError,
                                QStringLiteral("the request was dropped"));
    }
    // Reported as a closed connection, so that callers see a network failure and not an error
    // about the content.
    if (reply->error() == QNetworkReply::ContentReSendError) {
        // The network layer wanted to send a request with a one-shot body again.
        throw ApiTransportError(QNetworkReply::RemoteHostClosedError,
                                QStringLiteral("the connection closed before an answer arrived; "
                                               "the request was not sent again"));
    }
    throw ApiTransportError(reply->error(), reply->errorString());
}

[[noreturn]] void throwClientGone()
{
    throw ApiTransportError(QNetworkReply::OperationCanceledError,
                            QStringLiteral("the API client was destroyed"));
}

int statusOf(const QNetworkReply& reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Logs the refusal and returns the exception for the caller to throw. The log names the limit in
// place of the body, which was not kept.
ApiException answerTooLarge(const QNetworkReply& reply, const QUrl& url)
{
    const int status = statusOf(reply);
    AppLogger::w(QStringLiteral("API response %1 %2\nbody: (larger than %3 bytes, not read)")
                     .arg(status)
                     .arg(url.toString())
                     .arg(api_limits::maxAnswerBytes));
    return api_limits::tooLarge(QStringLiteral("the answer"), api_limits::maxAnswerBytes, status);
}

LogLevel responseLogLevel(int statusCode)
{
    return statusCode < 400 ? LogLevel::debug : LogLevel::warning;
}

void logResponse(const ApiRawResponse& response, const QUrl& url, const QString& logBody)
{
    const LogLevel level = responseLogLevel(response.statusCode);
    // Tested before the text is put together, so a disabled level costs no formatting.
    if (!AppLogger::isEnabled(level)) {
        return;
    }
    QString text =
        QStringLiteral("API response %1 %2").arg(response.statusCode).arg(url.toString());
    const QByteArray requestId = response.header("x-request-id");
    if (!requestId.isEmpty()) {
        text += QStringLiteral("\nX-Request-ID: ") + QString::fromUtf8(requestId);
    }
    text += QStringLiteral("\nbody: ") + logBody;
    if (level == LogLevel::debug) {
        AppLogger::d(text);
    } else {
        AppLogger::w(text);
    }
}

// A failed read becomes a warning and null, so the client can still be made. The pointer is no
// copy: it is used later, when the common parameters are first needed, and the object behind it
// must live that long.
const PackageInfo* packageInfoOrNull(Ref& ref)
{
    try {
        return &ref.read(packageInfoProvider);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Package information unavailable"), error);
        return nullptr;
    }
}

} // namespace

const Provider<AppApiClient> appApiClientProvider(QStringLiteral("appApiClient"), [](Ref& ref) {
    return std::make_unique<AppApiClient>(ref.read(preferenceStoreProvider),
                                          packageInfoOrNull(ref));
});

AppApiClient::AppApiClient(PreferenceStore& preferences, const PackageInfo* packageInfo,
                           SystemLocaleSource systemLocale, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_packageInfo(packageInfo)
    , m_systemLocale(std::move(systemLocale))
{
    // A bearer token never follows a redirect to another host.
    m_network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

AppApiClient::~AppApiClient() = default;

void AppApiClient::setAccessTokenRefresher(AccessTokenRefresher refresher)
{
    m_accessTokenRefresher = std::move(refresher);
}

QUrl AppApiClient::buildUrl(const QString& path, const QueryItems& query) const
{
    QString base = AppConfig::apiBaseUrl();
    // Evens out the joints: "items" and "/items" give the same address, whether or not the base
    // ends in a slash.
    if (base.endsWith(u'/')) {
        base.chop(1);
    }
    QUrl url(base + kApiPrefix + (path.startsWith(u'/') ? path : u'/' + path));
    // Without extra parameters, a query that is already part of `path` stays exactly as it was
    // written.
    if (query.isEmpty()) {
        return url;
    }
    QueryItems merged;
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        merged.append({key, value});
    }
    // A later value replaces the first entry with the same key and keeps its place:
    // "page=1&size=20" with page 2 added becomes "page=2&size=20". getRequest builds on this to
    // let its caller override common parameters.
    for (const auto& [key, value] : query) {
        const auto existing = std::find_if(merged.begin(), merged.end(),
                                           [&](const auto& item) { return item.first == key; });
        if (existing != merged.end()) {
            existing->second = value;
        } else {
            merged.append({key, value});
        }
    }
    QStringList encoded;
    for (const auto& [key, value] : merged) {
        encoded.append(encodeQueryComponent(key) + u'=' + encodeQueryComponent(value));
    }
    // The parts are already percent-encoded, so the text is handed over as finished; a "%26"
    // inside a value stays an escape and does not become a separator.
    url.setQuery(encoded.join(u'&'), QUrl::StrictMode);
    return url;
}

// The builder is made at the first request and kept, while build() runs again for each request.
CommonParamsBuilder& AppApiClient::ensureCommonParams()
{
    if (!m_commonParams) {
        m_commonParams =
            std::make_unique<CommonParamsBuilder>(m_preferences, m_packageInfo, m_systemLocale);
    }
    return *m_commonParams;
}

AppApiClient::Request AppApiClient::getRequest(const QString& path, const GetOptions& options)
{
    QueryItems query = ensureCommonParams().build(options.language).parameters();
    // Must come after the common parameters, because in buildUrl the later of two equal keys wins.
    query.append(options.query);
    return Request{.method = QByteArrayLiteral("GET"),
                   .logMethod = QStringLiteral("GET"),
                   .url = buildUrl(path, query),
                   .accessToken = options.accessToken,
                   .language = options.language};
}

// The common parameters travel inside the JSON body here, not in the address, and members of
// `body` override them.
AppApiClient::Request AppApiClient::bodyRequest(const QByteArray& method, const QString& path,
                                                const QJsonObject& body, const QString& accessToken)
{
    return Request{.method = method,
                   .logMethod = QString::fromLatin1(method),
                   .url = buildUrl(path),
                   .body = mergedOver(ensureCommonParams().build().parameters(), body),
                   .accessToken = accessToken};
}

// Carries no common parameters in its address and has no body; what startReply adds as headers is
// all it gets of them.
AppApiClient::Request AppApiClient::deleteRequest(const QString& path, const QString& accessToken)
{
    return Request{.method = QByteArrayLiteral("DELETE"),
                   .logMethod = QStringLiteral("DELETE"),
                   .url = buildUrl(path),
                   .accessToken = accessToken};
}

// Makes everything that belongs to a single sending, so a resend has its own X-Request-ID and an
// unread body device. The token is a separate argument because a resend uses the refreshed one
// while `request` still holds the old. The caller takes charge of the returned reply.
QNetworkReply* AppApiClient::startReply(const Request& request, const QString& accessToken)
{
    const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // X-Language follows a GET's language argument, never a `language` key of its query.
    const CommonParams common = ensureCommonParams().build(request.language);

    QNetworkRequest networkRequest(request.url);
    networkRequest.setRawHeader("Accept",
                                request.eventStream ? "text/event-stream" : "application/json");
    networkRequest.setRawHeader("X-Request-ID", requestId.toLatin1());
    for (const auto& [name, value] : common.headers()) {
        networkRequest.setRawHeader(name, value);
    }
    if (request.body) {
        networkRequest.setRawHeader("Content-Type", "application/json");
    }
    if (!accessToken.isEmpty()) {
        networkRequest.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    }

    // No body means zero bytes, but an empty object is still a body: it goes out as "{}", two
    // bytes, with a Content-Type.
    const QByteArray body =
        request.body ? QJsonDocument(*request.body).toJson(QJsonDocument::Compact) : QByteArray();
    if (AppLogger::isEnabled(LogLevel::debug)) {
        QString text = request.logMethod + u' ' + request.url.toString() +
                       QStringLiteral("\nX-Request-ID: ") + requestId;
        // Masking works on members, so it runs on the object before that becomes text. The
        // Authorization header is left out of the log text.
        if (request.body && !request.body->isEmpty()) {
            text += QStringLiteral("\nbody: ") +
                    api_log_masking::cutForLog(
                        json_text::serialize(api_log_masking::sanitizeForLog(*request.body)));
        }
        AppLogger::d(text);
    }
    // Every request, whatever its method, goes out with a one-shot body (empty for GET and
    // DELETE, so "Content-Length: 0"): Qt resends any request whose connection closes before an
    // answer, on a kept-alive or a fresh connection alike, and a body it cannot rewind is the one
    // thing that stops it. Unbuffered and with its length known, so that the network layer reads
    // the body itself. The connection stays kept alive for the next request.
    networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto* device = new OneShotRequestBody(body);
    QNetworkReply* reply = m_network.sendCustomRequest(networkRequest, request.method, device);
    // The network manager does not take ownership of the device. It exists before the reply does,
    // so it is attached afterwards; it must live as long as the reply may read from it.
    device->setParent(reply);
    limitReadBuffer(reply);
    return reply;
}

// No token, an empty one or the one just refused gives false: sending "a" again after "a" got a
// 401 would only repeat the refusal.
bool AppApiClient::mayRetryWith(const std::optional<QString>& refreshed, const QString& sent) const
{
    return refreshed && !refreshed->isEmpty() && *refreshed != sent;
}

void AppApiClient::abortOnCancel(QNetworkReply* reply,
                                 const QPointer<RequestCancellation>& cancellation)
{
    if (!cancellation) {
        return;
    }
    // A cancel that has already happened would not reach a connection made now, so the reply is
    // aborted directly.
    if (cancellation->isCancelled()) {
        reply->abort();
    } else {
        connect(cancellation, &RequestCancellation::cancelled, reply, &QNetworkReply::abort);
    }
}

// Takes its arguments by value because the coroutine outlives the call expression; references
// could dangle once it has been suspended.
QCoro::Task<ApiRawResponse> AppApiClient::sendOnce(Request request, QString accessToken)
{
    QPointer self(this);
    ReplyHandle reply(startReply(request, accessToken));
    abortOnCancel(reply.get(), request.cancellation);
    const ReplyBody body = co_await readBody(reply.get(), api_limits::maxAnswerBytes);
    // Both can vanish during the wait, so this test comes before any use of the reply.
    if (!self || !reply) {
        throwClientGone();
    }
    // Tested ahead of hasHttpAnswer, so an answer past the bound is reported as such whatever
    // error the reply carries.
    if (body.tooLarge) {
        throw answerTooLarge(*reply, request.url);
    }
    if (!hasHttpAnswer(*reply)) {
        throwTransportError(reply.get());
    }
    ApiRawResponse response;
    response.statusCode = statusOf(*reply);
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        response.headers.append({name, value});
    }
    response.body = response_text::decode(body.bytes, reply->rawHeader("Content-Type"));
    co_return response;
}

QCoro::Task<QJsonObject> AppApiClient::sendForData(Request request,
                                                   RawResponseHandler onRawResponse)
{
    QPointer self(this);
    ApiRawResponse response = co_await sendOnce(request, request.accessToken);
    // This is a single `if`, not a loop: a 401 to the resend is read below like any other failed
    // answer. A request sent without a token is never retried.
    if (response.statusCode == 401 && !request.accessToken.isEmpty() && m_accessTokenRefresher) {
        const std::optional<QString> refreshed =
            co_await m_accessTokenRefresher(request.accessToken);
        if (!self) {
            throwClientGone();
        }
        if (mayRetryWith(refreshed, request.accessToken)) {
            AppLogger::d(QStringLiteral("Retrying API request with refreshed access token"));
            response = co_await sendOnce(request, *refreshed);
        }
    }
    // The handler sees the final answer only, not a 401 that led to a resend, and sees it before
    // decoding, so it also gets bodies that turn out to be unreadable.
    if (onRawResponse) {
        onRawResponse(response);
    }
    // The last argument is the same level test that logResponse makes.
    const ApiAnswerReading reading = co_await api_answer_reader::readAnswer(
        response.body, response.statusCode,
        AppLogger::isEnabled(responseLogLevel(response.statusCode)));
    if (!self) {
        throwClientGone();
    }
    // Logging precedes the rethrow, so failed answers are written to the log as well.
    logResponse(response, request.url, reading.logBody);
    if (reading.undecodableReason) {
        AppLogger::e(QStringLiteral("Failed to decode API response"), *reading.undecodableReason);
    }
    if (reading.failure) {
        std::rethrow_exception(reading.failure);
    }
    // Dereferenced without a test: a reading that has no failure must hold data.
    co_return *reading.data;
}

// With status 200 it returns as soon as the head is there, leaving the reply running and `body`
// empty. With another status it returns after the whole body has been read, and the reply is kept
// for its status and headers.
QCoro::Task<AppApiClient::EventStreamAnswer>
AppApiClient::openEventStream(Request request, QString accessToken,
                              QPointer<RequestCancellation> cancellation)
{
    QPointer self(this);
    ReplyHandle reply(startReply(request, accessToken));
    abortOnCancel(reply.get(), cancellation);
    co_await untilHead(reply.get());
    ReplyBody body;
    if (reply && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
        statusOf(*reply) != 200) {
        // Any other answer is read whole: it is an error envelope, or the 401 before a resend.
        body = co_await readBody(reply.get(), api_limits::maxAnswerBytes);
    }
    if (!self || !reply) {
        throwClientGone();
    }
    if (body.tooLarge) {
        throw answerTooLarge(*reply, request.url);
    }
    // A running reply needs just a status. Its error is judged here only if it has already
    // finished; a connection that breaks later is reported by ApiEventStream.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() ||
        (reply->isFinished() && !hasHttpAnswer(*reply))) {
        throwTransportError(reply.get());
    }
    co_return EventStreamAnswer{.reply = std::move(reply), .body = std::move(body.bytes)};
}

QCoro::Task<std::unique_ptr<ApiEventStream>>
AppApiClient::postSse(QString path, QJsonObject body, QString accessToken,
                      QPointer<RequestCancellation> cancellation)
{
    QPointer self(this);
    Request request = bodyRequest(QByteArrayLiteral("POST"), path, body, accessToken);
    request.logMethod = QStringLiteral("POST (SSE)");
    request.eventStream = true;

    // The answer's reply goes with the client when the client is destroyed while the refresher
    // runs; the handle then holds nothing.
    EventStreamAnswer answer = co_await openEventStream(request, accessToken, cancellation);
    if (!self) {
        throwClientGone();
    }
    if (statusOf(*answer.reply) == 401 && !accessToken.isEmpty() && m_accessTokenRefresher) {
        const std::optional<QString> refreshed = co_await m_accessTokenRefresher(accessToken);
        if (!self) {
            throwClientGone();
        }
        // If no retry is possible, the first 401 stays in `answer` and is reported below as a
        // refusal, as is a 401 to the resend.
        if (mayRetryWith(refreshed, accessToken)) {
            AppLogger::d(QStringLiteral("Retrying SSE request with refreshed access token"));
            answer = co_await openEventStream(request, *refreshed, cancellation);
            if (!self) {
                throwClientGone();
            }
        }
    }

    const int status = statusOf(*answer.reply);
    if (status == 200) {
        AppLogger::d(QStringLiteral("Translation SSE HTTP opened status=%1 uri=%2")
                         .arg(status)
                         .arg(request.url.toString()));
        // release() empties the handle, since the stream makes the reply its child and deletes it
        // itself; two owners would delete it twice.
        auto stream = std::make_unique<ApiEventStream>(answer.reply.release(), request.url);
        if (cancellation) {
            // As in abortOnCancel, a cancel from before the connect sends no further signal and
            // has to be applied at once.
            if (cancellation->isCancelled()) {
                stream->cancel();
            } else {
                connect(cancellation, &RequestCancellation::cancelled, stream.get(),
                        &ApiEventStream::cancel);
            }
        }
        co_return stream;
    }

    const QString text =
        response_text::decode(answer.body, answer.reply->rawHeader("Content-Type"));
    const ApiAnswerReading reading = co_await api_answer_reader::readStreamRefusal(text, status);
    if (!self) {
        throwClientGone();
    }
    // Address and body share one arg() call, which fills both places in a single pass, so a "%20"
    // in the address is not taken for a placeholder.
    AppLogger::w(QStringLiteral("API SSE error %1 %2\nbody: %3")
                     .arg(status)
                     .arg(request.url.toString(), reading.logBody));
    // Any status but 200 ends in an exception here, even another 2xx, so the reading must hold a
    // failure: rethrowing a null pointer is undefined.
    std::rethrow_exception(reading.failure);
}
