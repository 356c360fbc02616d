#pragma once

#include "localserver/http/common_params.h"
#include "localserver/http/http_request_parser.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonObject>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace localserver {

using HttpMethod = QHttpServerRequest::Method;

// A request as a handler sees it: its own copy of what arrived, so it stays valid while an
// asynchronous handler runs and the connection reads its next request.
class ApiRequest {
public:
    ApiRequest() = default;
    // The request as its head names it, before its body has been read (setBody adds it).
    static ApiRequest fromHead(const HttpRequestParser::Head& head,
                               const QHostAddress& remoteAddress);
    // For tests and in-process callers.
    static ApiRequest make(HttpMethod method, const QString& encodedPath,
                           const QByteArray& body = {},
                           const QHash<QByteArray, QByteArray>& headers = {});

    HttpMethod method() const { return m_method; }
    QString methodName() const;
    // The path as sent (percent-encoded); the router splits it into segments before decoding.
    QString encodedPath() const { return m_encodedPath; }
    QString path() const;
    const QUrlQuery& query() const { return m_query; }
    QString queryValue(const QString& key) const;
    bool hasQueryValue(const QString& key) const { return m_query.hasQueryItem(key); }
    QByteArray body() const { return m_body; }
    void setBody(QByteArray body);
    QHostAddress remoteAddress() const { return m_remoteAddress; }
    bool isFromLoopback() const;

    // Header names are matched without regard to case.
    QByteArray header(const QByteArray& name) const;
    QByteArray requestId() const { return m_requestId; }
    // The token of "Authorization: Bearer <token>", or nothing.
    std::optional<QByteArray> bearerToken() const;

    // Filled by the router: the pattern that matched and its percent-decoded arguments.
    QString routePattern() const { return m_routePattern; }
    QString pathArg(const QString& name) const { return m_pathArgs.value(name); }
    void setRoute(const QString& pattern, const QHash<QString, QString>& args);

    // Whether the connection ends once this request is answered (the client asked for it, or
    // what it sent cannot be followed by another request).
    bool closesConnection() const { return m_closesConnection; }
    void setClosesConnection(bool closes) { m_closesConnection = closes; }

    bool declaresJsonBody() const;
    // The body as a JSON object; an empty body is {}. Throws ApiError INVALID_REQUEST (400) when
    // the body is not a JSON object.
    QJsonObject jsonBody() const;

    // A parameter as the client places it: from the query of a GET or DELETE, from the JSON body
    // of a POST, PUT or PATCH.
    QJsonValue param(const QString& key) const;
    CommonParams commonParams() const;

private:
    void assignRequestId();

    HttpMethod m_method = HttpMethod::Unknown;
    QString m_encodedPath;
    QUrlQuery m_query;
    QHash<QByteArray, QByteArray> m_headers;
    QByteArray m_body;
    QHostAddress m_remoteAddress;
    QByteArray m_requestId;
    QString m_routePattern;
    QHash<QString, QString> m_pathArgs;
    bool m_closesConnection = false;
    mutable std::optional<QJsonObject> m_json;
};

} // namespace localserver
