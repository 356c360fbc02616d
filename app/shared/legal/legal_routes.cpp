#include "shared/legal/legal_routes.h"

namespace legal_routes {

namespace {

QUrl qml(const char* path)
{
    return QUrl(QStringLiteral("qrc:/Varmesh/") + QLatin1String(path));
}

RoutePage webViewPage(const RouteMatch& match)
{
    const QString url = match.queryValue(QStringLiteral("url"));
    return RoutePage{qml("Legal/WebViewPage.qml"),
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
