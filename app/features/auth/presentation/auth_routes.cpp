#include "features/auth/presentation/auth_routes.h"

namespace auth_routes {

namespace {

QUrl qml(const char* path)
{
    return QUrl(QStringLiteral("qrc:/Varmesh/") + QLatin1String(path));
}

} // namespace

QList<RouteDefinition> routes()
{
    return {
        {QStringLiteral("/login"), -1, {}, RouteDefinition::plainPage(qml("Auth/LoginPage.qml"))},
        {QStringLiteral("/forgot-password"),
         -1,
         {},
         RouteDefinition::plainPage(qml("Auth/ForgotPasswordPage.qml"))},
        {QStringLiteral("/register"),
         -1,
         {},
         RouteDefinition::plainPage(qml("Auth/RegisterPage.qml"))},
        {QStringLiteral("/scan"), -1, {}, RouteDefinition::plainPage(qml("Auth/ScanPage.qml"))},
    };
}

} // namespace auth_routes
