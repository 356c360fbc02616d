/*
 * Answers health probes with a fixed status; the handler looks at neither the request nor the
 * database, and serves both paths.
 */
#include "localserver/core/health_endpoints.h"

#include "localserver/http/api_router.h"

namespace localserver {

void HealthEndpoints::registerRoutes(ApiRouter& router)
{
    const auto health = [](const ApiRequest&) {
        return ApiResponse::ok({{QStringLiteral("status"), QStringLiteral("ok")}});
    };
    router.add(HttpMethod::Get, QStringLiteral("/health"), health);
    router.api(HttpMethod::Get, QStringLiteral("/health"), health);
}

} // namespace localserver
