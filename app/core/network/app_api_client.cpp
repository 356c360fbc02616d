#include "core/network/app_api_client.h"

#include "core/config/app_config.h"
#include "core/config/package_info_provider.h"
#include "core/logger/app_logger.h"
#include "core/network/api_envelope.h"
#include "core/network/api_exception.h"
#include "core/network/api_log_masking.h"
#include "core/network/api_response_decoder.h"
#include "core/network/api_transport_error.h"
#include "core/network/json_text.h"
#include "core/network/one_shot_request_body.h"
#include "core/network/reply_awaiter.h"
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

QString encodeQueryComponent(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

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

// The masked body as JSON text when it is JSON, else as it is; "(empty)" when empty.
QString bodyForLog(const QString& body)
{
    if (body.isEmpty()) {
        return QStringLiteral("(empty)");
    }
    const json_text::ParseResult parsed = json_text::parse(body);
    return parsed.value ? json_text::serialize(api_log_masking::sanitizeForLog(*parsed.value))
                        : body;
}

// Whether sending the request twice does no more than sending it once. Any other request is sent
// at most once.
bool isIdempotent(const QByteArray& method)
{
    return method == "GET" || method == "PUT" || method == "DELETE";
}

// The request's answer, unless the reply never got one: errors of the connection itself
// (refused, reset, broken while reading) and of the HTTP framing reach the caller as
// transport errors; an HTTP error status is an answer like any other.
bool hasHttpAnswer(const QNetworkReply& reply)
{
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        return false;
    }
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

void logResponse(const ApiRawResponse& response, const QUrl& url)
{
    const LogLevel level = response.statusCode < 400 ? LogLevel::debug : LogLevel::warning;
    if (!AppLogger::isEnabled(level)) {
        return;
    }
    QString text =
        QStringLiteral("API response %1 %2").arg(response.statusCode).arg(url.toString());
    const QByteArray requestId = response.header("x-request-id");
    if (!requestId.isEmpty()) {
        text += QStringLiteral("\nX-Request-ID: ") + QString::fromUtf8(requestId);
    }
    text += QStringLiteral("\nbody: ") + bodyForLog(response.body);
    if (level == LogLevel::debug) {
        AppLogger::d(text);
    } else {
        AppLogger::w(text);
    }
}

ApiException sseError(const QString& body, int statusCode)
{
    const json_text::ParseResult parsed = json_text::parse(body);
    if (parsed.value && parsed.value->isObject()) {
        try {
            const ApiEnvelope envelope = ApiEnvelope::fromJson(parsed.value->toObject());
            return ApiException(
                envelope.code.isEmpty() ? QStringLiteral("HTTP_ERROR") : envelope.code,
                envelope.message.isEmpty() ? QStringLiteral("request failed") : envelope.message,
                statusCode);
        } catch (const std::exception&) {
            // Not an envelope after all: the body itself is the message.
        }
    }
    return ApiException(QStringLiteral("HTTP_ERROR"),
                        body.isEmpty() ? QStringLiteral("request failed") : body, statusCode);
}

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
    if (base.endsWith(u'/')) {
        base.chop(1);
    }
    QUrl url(base + kApiPrefix + (path.startsWith(u'/') ? path : u'/' + path));
    if (query.isEmpty()) {
        return url;
    }
    QueryItems merged;
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        merged.append({key, value});
    }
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
    url.setQuery(encoded.join(u'&'), QUrl::StrictMode);
    return url;
}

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
    query.append(options.query);
    return Request{.method = QByteArrayLiteral("GET"),
                   .logMethod = QStringLiteral("GET"),
                   .url = buildUrl(path, query),
                   .accessToken = options.accessToken,
                   .language = options.language};
}

AppApiClient::Request AppApiClient::bodyRequest(const QByteArray& method, const QString& path,
                                                const QJsonObject& body, const QString& accessToken)
{
    return Request{.method = method,
                   .logMethod = QString::fromLatin1(method),
                   .url = buildUrl(path),
                   .body = mergedOver(ensureCommonParams().build().parameters(), body),
                   .accessToken = accessToken};
}

AppApiClient::Request AppApiClient::deleteRequest(const QString& path, const QString& accessToken)
{
    return Request{.method = QByteArrayLiteral("DELETE"),
                   .logMethod = QStringLiteral("DELETE"),
                   .url = buildUrl(path),
                   .accessToken = accessToken};
}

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

    const QByteArray body =
        request.body ? QJsonDocument(*request.body).toJson(QJsonDocument::Compact) : QByteArray();
    if (AppLogger::isEnabled(LogLevel::debug)) {
        QString text = request.logMethod + u' ' + request.url.toString() +
                       QStringLiteral("\nX-Request-ID: ") + requestId;
        if (request.body && !request.body->isEmpty()) {
            text += QStringLiteral("\nbody: ") +
                    json_text::serialize(api_log_masking::sanitizeForLog(*request.body));
        }
        AppLogger::d(text);
    }
    if (request.method == "GET") {
        return m_network.get(networkRequest);
    }
    if (!request.body) {
        return m_network.sendCustomRequest(networkRequest, request.method);
    }
    if (isIdempotent(request.method)) {
        return m_network.sendCustomRequest(networkRequest, request.method, body);
    }
    // Unbuffered, with its length known, so that the network layer reads the one-shot body itself
    // and cannot send the request a second time.
    networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto* device = new OneShotRequestBody(body);
    QNetworkReply* reply = m_network.sendCustomRequest(networkRequest, request.method, device);
    device->setParent(reply);
    return reply;
}

bool AppApiClient::mayRetryWith(const std::optional<QString>& refreshed, const QString& sent) const
{
    return refreshed && !refreshed->isEmpty() && *refreshed != sent;
}

QCoro::Task<ApiRawResponse> AppApiClient::sendOnce(Request request, QString accessToken)
{
    QPointer self(this);
    ReplyHandle reply(startReply(request, accessToken));
    co_await untilFinished(reply.get());
    if (!self || !reply) {
        throwClientGone();
    }
    if (!hasHttpAnswer(*reply)) {
        throwTransportError(reply.get());
    }
    ApiRawResponse response;
    response.statusCode = statusOf(*reply);
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        response.headers.append({name, value});
    }
    response.body = response_text::decode(reply->readAll(), reply->rawHeader("Content-Type"));
    co_return response;
}

QCoro::Task<QJsonObject> AppApiClient::sendForData(Request request,
                                                   RawResponseHandler onRawResponse)
{
    QPointer self(this);
    ApiRawResponse response = co_await sendOnce(request, request.accessToken);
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
    if (onRawResponse) {
        onRawResponse(response);
    }
    logResponse(response, request.url);
    co_return api_response::decodeData(
        response.body, response.statusCode, [](const QString& reason) {
            AppLogger::e(QStringLiteral("Failed to decode API response"), reason);
        });
}

QCoro::Task<ReplyHandle> AppApiClient::openEventStream(Request request, QString accessToken)
{
    QPointer self(this);
    ReplyHandle reply(startReply(request, accessToken));
    co_await untilHead(reply.get());
    if (reply && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
        statusOf(*reply) != 200) {
        // Any other answer is read whole: it is an error envelope, or the 401 before a resend.
        co_await untilFinished(reply.get());
    }
    if (!self || !reply) {
        throwClientGone();
    }
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() ||
        (reply->isFinished() && !hasHttpAnswer(*reply))) {
        throwTransportError(reply.get());
    }
    co_return std::move(reply);
}

QCoro::Task<std::unique_ptr<ApiEventStream>> AppApiClient::postSse(QString path, QJsonObject body,
                                                                   QString accessToken)
{
    QPointer self(this);
    Request request = bodyRequest(QByteArrayLiteral("POST"), path, body, accessToken);
    request.logMethod = QStringLiteral("POST (SSE)");
    request.eventStream = true;

    // The reply goes with the client when the client is destroyed while the refresher runs; the
    // handle then holds nothing.
    ReplyHandle reply = co_await openEventStream(request, accessToken);
    if (!self) {
        throwClientGone();
    }
    if (statusOf(*reply) == 401 && !accessToken.isEmpty() && m_accessTokenRefresher) {
        const std::optional<QString> refreshed = co_await m_accessTokenRefresher(accessToken);
        if (!self) {
            throwClientGone();
        }
        if (mayRetryWith(refreshed, accessToken)) {
            AppLogger::d(QStringLiteral("Retrying SSE request with refreshed access token"));
            reply = co_await openEventStream(request, *refreshed);
            if (!self) {
                throwClientGone();
            }
        }
    }

    const int status = statusOf(*reply);
    if (status == 200) {
        AppLogger::d(QStringLiteral("Translation SSE HTTP opened status=%1 uri=%2")
                         .arg(status)
                         .arg(request.url.toString()));
        co_return std::make_unique<ApiEventStream>(reply.release(), request.url);
    }

    const QString text = response_text::decode(reply->readAll(), reply->rawHeader("Content-Type"));
    AppLogger::w(QStringLiteral("API SSE error %1 %2\nbody: %3")
                     .arg(status)
                     .arg(request.url.toString(), text.isEmpty() ? QString() : bodyForLog(text)));
    throw sseError(text, status);
}
