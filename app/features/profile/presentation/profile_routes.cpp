#include "features/profile/presentation/profile_routes.h"

namespace profile_routes {

namespace {

QUrl qml(const char* path)
{
    return QUrl(QStringLiteral("qrc:/Varmesh/") + QLatin1String(path));
}

} // namespace

QList<RouteDefinition> routes()
{
    return {
        {QStringLiteral("/profile"),
         3,
         {},
         RouteDefinition::plainPage(qml("Profile/ProfilePage.qml"))},
        {QStringLiteral("/profile/edit"), -1, QStringLiteral("/profile"),
         RouteDefinition::plainPage(qml("Profile/EditProfilePage.qml"))},
        {QStringLiteral("/profile/account-security"), -1, QStringLiteral("/profile"),
         RouteDefinition::plainPage(qml("Profile/AccountSecurityPage.qml"))},
        {QStringLiteral("/profile/account-password"), -1, QStringLiteral("/profile"),
         RouteDefinition::plainPage(qml("Profile/AccountPasswordPage.qml"))},
        {QStringLiteral("/profile/account-password/change"), -1,
         QStringLiteral("/profile/account-password"),
         RouteDefinition::plainPage(qml("Profile/ChangePasswordPage.qml"))},
        {QStringLiteral("/profile/agreements-privacy"), -1, QStringLiteral("/profile"),
         RouteDefinition::plainPage(qml("Profile/AgreementsPrivacyPage.qml"))},
        {QStringLiteral("/profile/language-settings"), -1, QStringLiteral("/profile"),
         RouteDefinition::plainPage(qml("Profile/LanguageSettingsPage.qml"))},
    };
}

} // namespace profile_routes
