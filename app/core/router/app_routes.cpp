#include "core/router/app_routes.h"

namespace {

QUrl qml(const char* path)
{
    return QUrl(QStringLiteral("qrc:/Varmesh/") + QLatin1String(path));
}

// A shell branch whose own page is not there yet: the shell shows the branch without a page.
RouteDefinition branchRoot(const char* path, int branch)
{
    return RouteDefinition{QLatin1String(path), branch, {}, [](const RouteMatch& match) {
                               return RoutePage{QUrl(), {}, match.location};
                           }};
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

QList<RouteDefinition> appRoutes()
{
    return {
        {QStringLiteral("/login"), -1, {}, RouteDefinition::plainPage(qml("Auth/LoginPage.qml"))},
        {QStringLiteral("/forgot-password"),
         -1,
         {},
         RouteDefinition::plainPage(qml("Auth/ForgotPasswordPage.qml"))},
        {QStringLiteral("/webview"), -1, {}, webViewPage},
        branchRoot("/", 0),
        branchRoot("/learn", 1),
        branchRoot("/translate", 2),
        branchRoot("/profile", 3),
        {QStringLiteral("/profile/push-debug"), -1, QStringLiteral("/profile"),
         RouteDefinition::plainPage(qml("Debug/PushDebugPage.qml"))},
    };
}
