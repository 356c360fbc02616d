#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QUrl>
#include <QUrlQuery>

namespace localserver {

// A complete answer as a test reads it.
struct TestResponse {
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QJsonObject json;     // the body when it is a JSON object
    QString networkError; // the connection failed or broke off

    QByteArray header(const QByteArray& name) const;
    QString code() const { return json.value(QStringLiteral("code")).toString(); }
    QJsonObject data() const { return json.value(QStringLiteral("data")).toObject(); }
    bool isOk() const
    {
        return code() == QLatin1String("OK") && json.value(QStringLiteral("data")).isObject();
    }
};

// A small blocking HTTP client for tests of the server. By default it behaves like the desktop
// client: the eight common parameters in the query of a GET and the body of a POST/PUT/PATCH, the
// common headers, a new X-Request-ID, and "Authorization: Bearer" when a token is given.
class TestClient {
public:
    explicit TestClient(QUrl baseUrl, QByteArray devKey = {});

    void setDeviceId(const QString& deviceId) { m_deviceId = deviceId; }
    void setLanguage(const QString& language) { m_language = language; }
    void setCommonParams(bool on) { m_commonParams = on; }

    // `path` is below /api/app/v1.
    TestResponse get(const QString& path, const QUrlQuery& query = {}, const QString& token = {});
    TestResponse post(const QString& path, const QJsonObject& body = {}, const QString& token = {});
    TestResponse put(const QString& path, const QJsonObject& body = {}, const QString& token = {});
    TestResponse patch(const QString& path, const QJsonObject& body = {},
                       const QString& token = {});
    TestResponse del(const QString& path, const QString& token = {});

    // The development surface, with the key.
    TestResponse dev(const QByteArray& method, const QString& path, const QJsonObject& body = {});

    // Anything: a full path (with query), raw body and headers, nothing added.
    TestResponse send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body,
                      const QList<QPair<QByteArray, QByteArray>>& headers);

private:
    TestResponse apiCall(const QByteArray& method, const QString& path, QUrlQuery query,
                         std::optional<QJsonObject> body, const QString& token);
    QJsonObject commonParamsObject() const;

    QUrl m_baseUrl;
    QByteArray m_devKey;
    QString m_deviceId = QStringLiteral("test-device-1");
    QString m_language = QStringLiteral("en-US");
    bool m_commonParams = true;
    QNetworkAccessManager m_network;
};

} // namespace localserver
