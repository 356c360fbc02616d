/*
 * Defines the route that shows a web page inside the application. A match on "/webview" calls
 * webViewPage, which turns the query into the page's properties.
 */
#include "shared/legal/legal_routes.h"

namespace legal_routes {

namespace {

RoutePage webViewPage(const RouteMatch& match)
{
    const QString url = match.queryValue(QStringLiteral("url"));
    // The last value contains the URL, so "url=a" gives "webview_a" and two addresses give
    // different values.
    return RoutePage{RouteDefinition::qmlFile("Legal/WebViewPage.qml"),
                     {{QStringLiteral("url"), url},
                      {QStringLiteral("titleKey"), match.queryValue(QStringLiteral("titleKey"))}},
                     QStringLiteral("webview_") + url};
}

} // namespace

QList<RouteDefinition> routes()
{
    return {
        {QStringLiteral("/webview"), -1, {}, webViewPage},
    };
}

} // namespace legal_routes
