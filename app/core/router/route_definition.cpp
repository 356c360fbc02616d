/*
 * Builds the pages and page functions that route tables share.
 */
#include "core/router/route_definition.h"

RoutePage RouteDefinition::emptyPage(const QString& key)
{
    return RoutePage{QUrl(QStringLiteral("qrc:/Varmesh/Router/EmptyPage.qml")), {}, key};
}

std::function<RoutePage(const RouteMatch&)> RouteDefinition::plainPage(const QUrl& source)
{
    // The source is captured by value, since the function outlives this call.
    return [source](const RouteMatch& match) { return RoutePage{source, {}, match.location}; };
}

QUrl RouteDefinition::qmlFile(const char* path)
{
    return QUrl(QStringLiteral("qrc:/Varmesh/") + QLatin1String(path));
}
