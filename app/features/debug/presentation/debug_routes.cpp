/*
 * Declares a single route, a plain QML page at a path under the profile branch's.
 */
#include "features/debug/presentation/debug_routes.h"

namespace debug_routes {

QList<RouteDefinition> routes()
{
    return {
        {QStringLiteral("/profile/push-debug"), -1, QStringLiteral("/profile"),
         RouteDefinition::plainPage(RouteDefinition::qmlFile("Debug/PushDebugPage.qml"))},
    };
}

} // namespace debug_routes
