/*
 * Defines the translate tool's single route, "/translate", as a plain page built from a QML file.
 */
#include "features/translate/presentation/translate_routes.h"

namespace translate_routes {

QList<RouteDefinition> routes()
{
    return {
        {QStringLiteral("/translate"),
         2,
         {},
         RouteDefinition::plainPage(RouteDefinition::qmlFile("Translate/TranslatePage.qml"))},
    };
}

} // namespace translate_routes
