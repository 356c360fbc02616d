/*
 * Keeps the routes in one list and finds the best one for a method and path. The three add
 * variants, with or without the API prefix, end in insert, whose variant remembers the kind of
 * handler. limitBody then changes a route that is already there, so it has to come after the add.
 */
#include "localserver/http/api_router.h"

#include <stdexcept>

namespace localserver {

void ApiRouter::add(HttpMethod method, const QString& pattern, Handler handler)
{
    insert(method, pattern, std::move(handler));
}

void ApiRouter::addAsync(HttpMethod method, const QString& pattern, AsyncHandler handler)
{
    insert(method, pattern, std::move(handler));
}

void ApiRouter::addStream(HttpMethod method, const QString& pattern, StreamHandler handler)
{
    insert(method, pattern, std::move(handler));
}

void ApiRouter::api(HttpMethod method, const QString& path, Handler handler)
{
    add(method, QLatin1String(kApiPrefix) + path, std::move(handler));
}

void ApiRouter::apiAsync(HttpMethod method, const QString& path, AsyncHandler handler)
{
    addAsync(method, QLatin1String(kApiPrefix) + path, std::move(handler));
}

void ApiRouter::apiStream(HttpMethod method, const QString& path, StreamHandler handler)
{
    addStream(method, QLatin1String(kApiPrefix) + path, std::move(handler));
}

void ApiRouter::insert(HttpMethod method, const QString& pattern, AnyHandler handler)
{
    for (const Route& route : std::as_const(m_routes)) {
        if (route.method == method && route.pattern.text() == pattern)
            throw std::logic_error("route registered twice: " + pattern.toStdString());
    }
    m_routes.append(Route{method, RoutePattern(pattern), std::move(handler), {}});
}

// The pattern is the full one: a route added with api("/auth/login") is found here as
// "/api/app/v1/auth/login".
void ApiRouter::limitBody(HttpMethod method, const QString& pattern, BodyLimit limit)
{
    for (Route& route : m_routes) {
        if (route.method == method && route.pattern.text() == pattern) {
            route.bodyLimit = std::move(limit);
            return;
        }
    }
    throw std::logic_error("no route to limit: " + pattern.toStdString());
}

// The result points into m_routes, so adding a route afterwards may leave that pointer dangling.
ApiRouter::Match ApiRouter::match(HttpMethod method, const QString& encodedPath) const
{
    Match result;
    for (const Route& route : m_routes) {
        std::optional<QHash<QString, QString>> args = route.pattern.match(encodedPath);
        if (!args)
            continue;
        // The path fits but the method does not. If only POST and PUT routes fit a GET, the result
        // is MethodNotAllowed listing both; once a route is found, the list no longer affects the
        // kind.
        if (route.method != method) {
            if (!result.allowedMethods.contains(route.method))
                result.allowedMethods.append(route.method);
            continue;
        }
        if (!result.route || route.pattern.isMoreSpecificThan(result.route->pattern)) {
            result.route = &route;
            result.args = std::move(*args);
        }
    }
    if (result.route)
        result.kind = Match::Kind::Found;
    else if (!result.allowedMethods.isEmpty())
        result.kind = Match::Kind::MethodNotAllowed;
    return result;
}

bool ApiRouter::isDevPath(const QString& pattern)
{
    // The prefix ends in a slash, so "/__developer" does not count.
    return pattern.startsWith(QLatin1String(kDevPrefix));
}

} // namespace localserver
