#include "features/debug/presentation/debug_routes.h"

namespace debug_routes {

namespace {

QUrl qml(const char* path)
{
    return QUrl(QStringLiteral("qrc:/Varmesh/") + QLatin1String(path));
}

} // namespace

QList<RouteDefinition> routes()
{
    return {
        {QStringLiteral("/profile/push-debug"), -1, QStringLiteral("/profile"),
         RouteDefinition::plainPage(qml("Debug/PushDebugPage.qml"))},
    };
}

} // namespace debug_routes
