#include "features/messages/presentation/messages_routes.h"

namespace messages_routes {

QList<RouteDefinition> routes()
{
    return {
        {QStringLiteral("/"),
         0,
         {},
         RouteDefinition::plainPage(RouteDefinition::qmlFile("Messages/MessagesPage.qml"))},
    };
}

} // namespace messages_routes
