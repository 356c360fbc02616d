/*
 * Serves the learning scenarios over HTTP from a catalog that the area owns. The two read routes
 * authenticate the request before they touch the catalog, and the development route changes which
 * scenarios they show. A withdrawal therefore appears in the next list or detail answer and lasts
 * until it is undone or the area's state is reset.
 */
#include "localserver/learn/learn_area.h"

#include "localserver/core/server_context.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_router.h"
#include "localserver/http/json_fields.h"

#include <QRegularExpression>

namespace localserver {

namespace {

// Scenario ids are joined to the path unencoded by the client, so only URL-safe ids exist.
bool isScenarioId(const QString& id)
{
    // Static, so the pattern is built once. "abc_1" matches; an empty id, "a/b" or 65 letters do
    // not.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return pattern.match(id).hasMatch();
}

ApiError scenarioNotFound()
{
    return ApiError::notFound(QStringLiteral("NOT_FOUND"), QStringLiteral("scenario not found"));
}

} // namespace

LearnArea::LearnArea(ServerContext& context)
    : m_context(context)
{}

// The handlers capture this, so the area must outlive every call the router makes to them.
void LearnArea::registerRoutes(ApiRouter& router)
{
    router.api(
        HttpMethod::Get, QStringLiteral("/learn/scenarios"), [this](const ApiRequest& request) {
            m_context.authenticate(request);
            return ApiResponse::ok(m_catalog.list(request.queryValue(QStringLiteral("language"))));
        });
    router.api(HttpMethod::Get, QStringLiteral("/learn/scenarios/{scenarioId}"),
               [this](const ApiRequest& request) {
                   m_context.authenticate(request);
                   const QString id = request.pathArg(QStringLiteral("scenarioId"));
                   if (!isScenarioId(id)) {
                       // A malformed id gets the same answer as an unknown or withdrawn one, so
                       // callers have one case to handle.
                       throw scenarioNotFound();
                   }
                   const std::optional<QJsonObject> detail =
                       m_catalog.detail(id, request.queryValue(QStringLiteral("language")));
                   if (!detail) {
                       throw scenarioNotFound();
                   }
                   return ApiResponse::ok(*detail);
               });
    router.add(HttpMethod::Post, QStringLiteral("/__dev/learn/withdrawn"),
               [this](const ApiRequest& request) {
                   const QJsonObject body = request.jsonBody();
                   const QString id = JsonFields::requiredString(body, QStringLiteral("id"));
                   // Leaving the field out withdraws the scenario; bringing it back takes an
                   // explicit false.
                   const bool withdrawn =
                       JsonFields::optionalBool(body, QStringLiteral("withdrawn")).value_or(true);
                   if (!m_catalog.setWithdrawn(id, withdrawn)) {
                       throw scenarioNotFound();
                   }
                   return ApiResponse::ok();
               });
}

} // namespace localserver
