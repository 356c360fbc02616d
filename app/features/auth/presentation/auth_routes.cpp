/*
 * Builds the route entries of the auth pages, pairing each path with the QML file it shows.
 */
#include "features/auth/presentation/auth_routes.h"

namespace auth_routes {

QList<RouteDefinition> routes()
{
    // The entries differ only in path and page file; the second and third values are the same in
    // all of them.
    return {
        {QStringLiteral("/login"),
         -1,
         {},
         RouteDefinition::plainPage(RouteDefinition::qmlFile("Auth/LoginPage.qml"))},
        {QStringLiteral("/forgot-password"),
         -1,
         {},
         RouteDefinition::plainPage(RouteDefinition::qmlFile("Auth/ForgotPasswordPage.qml"))},
        {QStringLiteral("/register"),
         -1,
         {},
         RouteDefinition::plainPage(RouteDefinition::qmlFile("Auth/RegisterPage.qml"))},
        {QStringLiteral("/scan"),
         -1,
         {},
         RouteDefinition::plainPage(RouteDefinition::qmlFile("Auth/ScanPage.qml"))},
    };
}

} // namespace auth_routes
