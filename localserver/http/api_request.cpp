/*
 * Turns a parsed head, or arguments given directly, into a request object and answers questions
 * about it. Both factories split the target into an encoded path and a query, store the headers
 * and only then pick the request id, which is read from those headers. For a parsed head the body
 * comes later through setBody. jsonBody parses it on first use and keeps the result; param picks
 * query or body by method, and commonParams goes through param, so both can throw on a body that
 * is not a JSON object.
 */
#include "localserver/http/api_request.h"

#include "localserver/http/api_error.h"

#include <QJsonDocument>
#include <QMetaEnum>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace localserver {

namespace {

constexpr qsizetype kMaxRequestIdLength = 128;

bool isBodyMethod(HttpMethod method)
{
    return method == HttpMethod::Post || method == HttpMethod::Put || method == HttpMethod::Patch;
}

bool isUsableRequestId(const QByteArray& id)
{
    if (id.isEmpty() || id.size() > kMaxRequestIdLength)
        return false;
    // Keeps visible ASCII only: spaces, control characters and bytes from 0x80 up fail, whether
    // char is signed or not.
    return std::all_of(id.begin(), id.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

// The match is exact on case: "GET" is found, while "get" becomes Unknown.
HttpMethod methodNamed(const QByteArray& name)
{
    static const QHash<QByteArray, HttpMethod> methods{
        {"GET", HttpMethod::Get},         {"POST", HttpMethod::Post},
        {"PUT", HttpMethod::Put},         {"PATCH", HttpMethod::Patch},
        {"DELETE", HttpMethod::Delete},   {"HEAD", HttpMethod::Head},
        {"OPTIONS", HttpMethod::Options}, {"CONNECT", HttpMethod::Connect},
        {"TRACE", HttpMethod::Trace},
    };
    return methods.value(name, HttpMethod::Unknown);
}

} // namespace

ApiRequest ApiRequest::fromHead(const HttpRequestParser::Head& head,
                                const QHostAddress& remoteAddress)
{
    ApiRequest copy;
    copy.m_method = methodNamed(head.method);
    const QUrl url = QUrl::fromEncoded(head.target, QUrl::TolerantMode);
    copy.m_encodedPath = url.path(QUrl::FullyEncoded);
    copy.m_query = QUrlQuery(url);
    // Names are stored as they come, but header() looks them up in lower case, so the head must
    // already hold lower-case names. make() lowers them itself.
    for (const auto& [name, value] : head.headers) {
        // The first of repeated headers counts, as a reader of one value expects.
        if (!copy.m_headers.contains(name))
            copy.m_headers.insert(name, value);
    }
    copy.m_remoteAddress = remoteAddress;
    copy.m_closesConnection = !head.keepAlive;
    copy.assignRequestId();
    return copy;
}

ApiRequest ApiRequest::make(HttpMethod method, const QString& encodedPath, const QByteArray& body,
                            const QHash<QByteArray, QByteArray>& headers)
{
    ApiRequest copy;
    copy.m_method = method;
    const QUrl url(encodedPath);
    copy.m_encodedPath = url.path(QUrl::FullyEncoded);
    copy.m_query = QUrlQuery(url);
    for (auto it = headers.begin(); it != headers.end(); ++it)
        copy.m_headers.insert(it.key().toLower(), it.value());
    copy.m_body = body;
    copy.m_remoteAddress = QHostAddress::LocalHost;
    copy.assignRequestId();
    return copy;
}

void ApiRequest::setBody(QByteArray body)
{
    m_body = std::move(body);
    // The cached object belongs to the old body; without the reset jsonBody would keep returning
    // it.
    m_json.reset();
}

void ApiRequest::assignRequestId()
{
    const QByteArray given = header("x-request-id").trimmed();
    m_requestId =
        isUsableRequestId(given) ? given : QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
}

QString ApiRequest::methodName() const
{
    const char* key = QMetaEnum::fromType<HttpMethod>().valueToKey(int(m_method));
    return key ? QString::fromLatin1(key).toUpper() : QStringLiteral("UNKNOWN");
}

// Decoding loses segment borders: "/a%2Fb" becomes "/a/b". Use encodedPath wherever segments
// matter.
QString ApiRequest::path() const
{
    return QUrl::fromPercentEncoding(m_encodedPath.toUtf8());
}

QString ApiRequest::queryValue(const QString& key) const
{
    return m_query.queryItemValue(key, QUrl::FullyDecoded);
}

bool ApiRequest::isFromLoopback() const
{
    return m_remoteAddress.isLoopback();
}

QByteArray ApiRequest::header(const QByteArray& name) const
{
    return m_headers.value(name.toLower());
}

std::optional<QByteArray> ApiRequest::bearerToken() const
{
    // For "bearer  abc" the first space is at 6, the left part matches whatever its case, and the
    // rest is trimmed to "abc". A lone "Bearer" has no space, so indexOf gives -1 and there is no
    // token.
    const QByteArray authorization = header("authorization").trimmed();
    const qsizetype space = authorization.indexOf(' ');
    if (space <= 0 || authorization.left(space).toLower() != "bearer")
        return std::nullopt;
    const QByteArray token = authorization.mid(space + 1).trimmed();
    if (token.isEmpty())
        return std::nullopt;
    return token;
}

void ApiRequest::setRoute(const QString& pattern, const QHash<QString, QString>& args)
{
    m_routePattern = pattern;
    m_pathArgs = args;
}

bool ApiRequest::declaresJsonBody() const
{
    return header("content-type").trimmed().toLower().startsWith("application/json");
}

QJsonObject ApiRequest::jsonBody() const
{
    if (m_json)
        return *m_json;
    if (m_body.trimmed().isEmpty()) {
        m_json = QJsonObject{};
        return *m_json;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(m_body, &error);
    if (error.error != QJsonParseError::NoError)
        throw ApiError::invalidRequest(QStringLiteral("invalid JSON body: ") + error.errorString());
    if (!document.isObject())
        throw ApiError::invalidRequest(QStringLiteral("the body must be a JSON object"));
    // Only a success is cached; a bad body is parsed again, and throws again, on the next call.
    m_json = document.object();
    return *m_json;
}

// The method alone decides where to look: a POST never falls back to its query. Query values are
// strings, so "?n=5" gives "5" where a body {"n":5} gives the number 5. A missing key is Undefined
// in both cases.
QJsonValue ApiRequest::param(const QString& key) const
{
    if (isBodyMethod(m_method))
        return jsonBody().value(key);
    if (m_query.hasQueryItem(key))
        return queryValue(key);
    return QJsonValue::Undefined;
}

CommonParams ApiRequest::commonParams() const
{
    const auto read = [this](const QString& key, const QByteArray& headerName) {
        const QJsonValue value = param(key);
        // Undefined, null and numbers fall through to the header. An empty string is still a
        // string, so it wins over the header.
        if (value.isString())
            return value.toString();
        return QString::fromUtf8(header(headerName));
    };
    CommonParams params;
    params.deviceId = read(QStringLiteral("deviceId"), "x-device-id");
    params.systemLanguage = read(QStringLiteral("systemLanguage"), "x-system-language");
    params.language = read(QStringLiteral("language"), "x-language");
    params.appVersion = read(QStringLiteral("appVersion"), "x-app-version");
    params.appCode = read(QStringLiteral("appCode"), "x-app-code");
    params.os = read(QStringLiteral("os"), "x-os");
    params.channel = read(QStringLiteral("channel"), "x-channel");
    params.deviceType = read(QStringLiteral("deviceType"), "x-device-type");
    return params;
}

} // namespace localserver
