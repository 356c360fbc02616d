/*
 * Lists the routes of the profile section, each pairing a path with its shell branch, its parent
 * path and the QML file of its page.
 */
#include "features/profile/presentation/profile_routes.h"

namespace profile_routes {

QList<RouteDefinition> routes()
{
    // Only /profile has a branch index; -1 marks the pages that may be embedded in the detail
    // pane. The parent path decides where closing an embedded page leads, so it must name a listed
    // route: the change page returns to account-password, the others to /profile.
    return {
        {QStringLiteral("/profile"),
         3,
         {},
         RouteDefinition::plainPage(RouteDefinition::qmlFile("Profile/ProfilePage.qml"))},
        {QStringLiteral("/profile/edit"), -1, QStringLiteral("/profile"),
         RouteDefinition::plainPage(RouteDefinition::qmlFile("Profile/EditProfilePage.qml"))},
        {QStringLiteral("/profile/account-security"), -1, QStringLiteral("/profile"),
         RouteDefinition::plainPage(RouteDefinition::qmlFile("Profile/AccountSecurityPage.qml"))},
        {QStringLiteral("/profile/account-password"), -1, QStringLiteral("/profile"),
         RouteDefinition::plainPage(RouteDefinition::qmlFile("Profile/AccountPasswordPage.qml"))},
        {QStringLiteral("/profile/account-password/change"), -1,
         QStringLiteral("/profile/account-password"),
         RouteDefinition::plainPage(RouteDefinition::qmlFile("Profile/ChangePasswordPage.qml"))},
        {QStringLiteral("/profile/agreements-privacy"), -1, QStringLiteral("/profile"),
         RouteDefinition::plainPage(RouteDefinition::qmlFile("Profile/AgreementsPrivacyPage.qml"))},
        {QStringLiteral("/profile/language-settings"), -1, QStringLiteral("/profile"),
         RouteDefinition::plainPage(RouteDefinition::qmlFile("Profile/LanguageSettingsPage.qml"))},
    };
}

} // namespace profile_routes
