/*
 * Turns one test call into one finished HTTP exchange. The verb helpers funnel into apiCall, which
 * adds the common parameters, headers and API prefix, while dev adds the key header; both end in
 * send, which tests may also call directly. A local event loop waits for the reply, so the caller
 * gets a complete TestResponse by value and a server living in the same thread can still handle
 * the request meanwhile. Device id, language and the common-parameter switch shape later apiCall
 * requests, but not dev or send.
 */
#include "localserver/testing/test_client.h"

#include "localserver/http/api_router.h"

#include <QBuffer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QUuid>

namespace localserver {

namespace {

using Header = QPair<QByteArray, QByteArray>;

} // namespace

QByteArray TestResponse::header(const QByteArray& name) const
{
    // HTTP header names ignore case, so "content-type" finds "Content-Type". The first match wins,
    // and a missing header gives the same empty array as one with an empty value.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

TestClient::TestClient(QUrl baseUrl, QByteArray devKey)
    : m_baseUrl(std::move(baseUrl))
    , m_devKey(std::move(devKey))
{}

QJsonObject TestClient::commonParamsObject() const
{
    // Keep each value a string: the GET branch of apiCall reads them with toString(), which turns
    // a JSON number or boolean into an empty string.
    return {
        {QStringLiteral("deviceId"), m_deviceId},
        {QStringLiteral("systemLanguage"), m_language},
        {QStringLiteral("language"), m_language},
        {QStringLiteral("appVersion"), QStringLiteral("1.0.0")},
        {QStringLiteral("appCode"), QStringLiteral("1")},
        {QStringLiteral("os"), QStringLiteral("macos")},
        {QStringLiteral("channel"), QStringLiteral("app")},
        {QStringLiteral("deviceType"), QStringLiteral("phone")},
    };
}

TestResponse TestClient::get(const QString& path, const QUrlQuery& query, const QString& token)
{
    return apiCall("GET", path, query, std::nullopt, token);
}

TestResponse TestClient::post(const QString& path, const QJsonObject& body, const QString& token)
{
    return apiCall("POST", path, {}, body, token);
}

TestResponse TestClient::put(const QString& path, const QJsonObject& body, const QString& token)
{
    return apiCall("PUT", path, {}, body, token);
}

TestResponse TestClient::patch(const QString& path, const QJsonObject& body, const QString& token)
{
    return apiCall("PATCH", path, {}, body, token);
}

TestResponse TestClient::del(const QString& path, const QString& token)
{
    return apiCall("DELETE", path, {}, std::nullopt, token);
}

TestResponse TestClient::apiCall(const QByteArray& method, const QString& path, QUrlQuery query,
                                 std::optional<QJsonObject> body, const QString& token)
{
    QList<QPair<QByteArray, QByteArray>> headers{
        {"Accept", "application/json"},
        {"X-Request-ID", QUuid::createUuid().toByteArray(QUuid::WithoutBraces)},
    };
    if (m_commonParams) {
        const QJsonObject common = commonParamsObject();
        headers.append(Header{"X-Device-ID", m_deviceId.toUtf8()});
        headers.append(Header{"X-Language", m_language.toUtf8()});
        headers.append(Header{"X-OS", "macos"});
        if (method == "GET") {
            // The test's own value wins over a common one: a query that already has language=fr-FR
            // keeps it, and the seven other common parameters are put in front.
            QUrlQuery merged;
            for (auto it = common.begin(); it != common.end(); ++it) {
                if (!query.hasQueryItem(it.key()))
                    merged.addQueryItem(it.key(), it.value().toString());
            }
            // Read in encoded form, so that an escaped delimiter such as %26 inside a value is
            // still escaped when it is added again.
            for (const auto& [key, value] : query.queryItems(QUrl::FullyEncoded))
                merged.addQueryItem(key, value);
            query = merged;
        } else if (body) {
            // insert() replaces an existing key, so here too the test's own fields override the
            // common ones. A DELETE has no body and reaches neither branch: it gets the common
            // headers only.
            QJsonObject merged = common;
            for (auto it = body->begin(); it != body->end(); ++it)
                merged.insert(it.key(), it.value());
            body = merged;
        }
    }
    if (!token.isEmpty())
        headers.append(Header{"Authorization", "Bearer " + token.toUtf8()});
    QByteArray payload;
    // An empty object still counts as a body: a POST without fields and with the common parameters
    // off sends "{}", not an empty payload.
    if (body) {
        headers.append(Header{"Content-Type", "application/json"});
        payload = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    QString target = QLatin1String(ApiRouter::kApiPrefix) + path;
    if (!query.isEmpty())
        target += QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
    return send(method, target, payload, headers);
}

TestResponse TestClient::dev(const QByteArray& method, const QString& path, const QJsonObject& body)
{
    QList<QPair<QByteArray, QByteArray>> headers{{"X-Dev-Key", m_devKey}};
    QByteArray payload;
    // `body` is ignored for these two methods, and no Content-Type is sent.
    if (method != "GET" && method != "DELETE") {
        headers.append(Header{"Content-Type", "application/json"});
        payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
    return send(method, path, payload, headers);
}

TestResponse TestClient::send(const QByteArray& method, const QString& pathAndQuery,
                              const QByteArray& body,
                              const QList<QPair<QByteArray, QByteArray>>& headers)
{
    // A target starting with "/" replaces the path of the base URL and keeps its scheme, host and
    // port.
    QUrl url = m_baseUrl.resolved(QUrl(pathAndQuery));
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QBuffer* upload = new QBuffer;
    upload->setData(body);
    QNetworkReply* reply = m_network.sendCustomRequest(request, method, upload);
    // The buffer must outlive the transfer. As a child of the reply it is deleted along with it.
    upload->setParent(reply);

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();

    TestResponse response;
    // Without an HTTP answer the attribute is an invalid variant, which toInt() turns into 0.
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = reply->readAll();
    response.headers = reply->rawHeaderPairs();
    // Errors below 100 are the connection's; HTTP statuses are read from the status above.
    if (reply->error() != QNetworkReply::NoError && reply->error() < 100)
        response.networkError = reply->errorString();
    // A body that is an array or not JSON leaves `json` empty, so isOk() is false; the raw bytes
    // stay readable in `body`.
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    if (document.isObject())
        response.json = document.object();
    reply->deleteLater();
    return response;
}

} // namespace localserver
