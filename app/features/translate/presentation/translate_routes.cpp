#include "features/translate/presentation/translate_routes.h"

namespace translate_routes {

namespace {

QUrl qml(const char* path)
{
    return QUrl(QStringLiteral("qrc:/Varmesh/") + QLatin1String(path));
}

} // namespace

QList<RouteDefinition> routes()
{
    return {
        {QStringLiteral("/translate"),
         2,
         {},
         RouteDefinition::plainPage(qml("Translate/TranslatePage.qml"))},
    };
}

} // namespace translate_routes
