#include "features/messages/presentation/messages_routes.h"

namespace messages_routes {

namespace {

QUrl qml(const char* path)
{
    return QUrl(QStringLiteral("qrc:/Varmesh/") + QLatin1String(path));
}

} // namespace

QList<RouteDefinition> routes()
{
    return {
        {QStringLiteral("/"), 0, {}, RouteDefinition::plainPage(qml("Messages/MessagesPage.qml"))},
    };
}

} // namespace messages_routes
