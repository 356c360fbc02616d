#pragma once

#include "localserver/http/api_request.h"
#include "localserver/http/api_response.h"
#include "localserver/http/route_pattern.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <variant>

namespace localserver {

class StreamResponder;

// The route table every area fills from `Endpoints::registerRoutes`. Three kinds of handler:
//  - Handler: answers at once.
//  - AsyncHandler: a coroutine that answers later (it may co_await timers or other services).
//  - StreamHandler: a coroutine that writes its answer piece by piece through a StreamResponder
//    (server-sent events); see stream_responder.h.
// A handler throws ApiError to answer a failure; anything else it throws is answered as 500
// INTERNAL_ERROR. The ApiRequest passed by reference lives until the handler's task has finished.
//
// Bodies are bounded before they are read: a request may carry at most kDefaultMaxBodyBytes unless
// its route says otherwise with limitBody, which sees the request's head (path, query, headers)
// and may also refuse it by throwing ApiError, so that an upload nobody may make is refused before
// its body arrives.
//
// Paths under "/__dev/" form the development surface: the dispatcher answers them only in
// development mode, from loopback, with the right X-Dev-Key header, and never injects faults there.
class ApiRouter {
public:
    static constexpr const char* kApiPrefix = "/api/app/v1";
    static constexpr const char* kDevPrefix = "/__dev/";

    using Handler = std::function<ApiResponse(const ApiRequest&)>;
    using AsyncHandler = std::function<QCoro::Task<ApiResponse>(const ApiRequest&)>;
    using StreamHandler = std::function<QCoro::Task<>(const ApiRequest&, StreamResponder&)>;
    using AnyHandler = std::variant<Handler, AsyncHandler, StreamHandler>;
    // The largest body a request may carry, from its head alone (its body is not read yet).
    using BodyLimit = std::function<qint64(const ApiRequest& head)>;

    // Far above any JSON body of the API (translation texts, to-do titles...), far below what
    // would strain the server.
    static constexpr qint64 kDefaultMaxBodyBytes = 1024 * 1024;

    struct Route {
        HttpMethod method;
        RoutePattern pattern;
        AnyHandler handler;
        BodyLimit bodyLimit;

        qint64 maxBodyBytes(const ApiRequest& head) const
        {
            return bodyLimit ? bodyLimit(head) : kDefaultMaxBodyBytes;
        }
    };

    struct Match {
        enum class Kind { Found, NotFound, MethodNotAllowed };
        Kind kind = Kind::NotFound;
        const Route* route = nullptr;
        QHash<QString, QString> args;
        QList<HttpMethod> allowedMethods;
    };

    // `pattern` is the full path ("/health", "/__dev/clock").
    void add(HttpMethod method, const QString& pattern, Handler handler);
    void addAsync(HttpMethod method, const QString& pattern, AsyncHandler handler);
    void addStream(HttpMethod method, const QString& pattern, StreamHandler handler);

    // The same under the API prefix: api(Post, "/auth/login", ...) serves /api/app/v1/auth/login.
    void api(HttpMethod method, const QString& path, Handler handler);
    void apiAsync(HttpMethod method, const QString& path, AsyncHandler handler);
    void apiStream(HttpMethod method, const QString& path, StreamHandler handler);

    // Gives the route added for `method` and `pattern` its own body limit.
    void limitBody(HttpMethod method, const QString& pattern, BodyLimit limit);

    Match match(HttpMethod method, const QString& encodedPath) const;
    static bool isDevPath(const QString& pattern);

private:
    void insert(HttpMethod method, const QString& pattern, AnyHandler handler);

    QList<Route> m_routes;
};

} // namespace localserver
