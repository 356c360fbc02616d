#include "composition/app_routes.h"

#include "features/chat/presentation/chat_routes.h"
#include "features/chat_forward/presentation/chat_forward_pages.h"
#include "features/chat_history/presentation/chat_history_pages.h"
#include "features/chat_info/presentation/chat_info_pages.h"
#include "features/contacts/presentation/contacts_pages.h"
#include "features/favorites/presentation/favorites_pane.h"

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

// A missing scenario id is empty.
RoutePage learnScenarioPage(const RouteMatch& match)
{
    const QString scenarioId = match.pathParameters.value(QStringLiteral("scenarioId"));
    return RoutePage{
        qml("Learn/LearnScenarioPage.qml"),
        {{QStringLiteral("scenarioId"), scenarioId}, {QStringLiteral("embedded"), false}},
        match.location};
}

// The pages opened by a plain path, without arguments.
QList<RouteDefinition> plainRoutes()
{
    return {
        {QStringLiteral("/login"), -1, {}, RouteDefinition::plainPage(qml("Auth/LoginPage.qml"))},
        {QStringLiteral("/forgot-password"),
         -1,
         {},
         RouteDefinition::plainPage(qml("Auth/ForgotPasswordPage.qml"))},
        {QStringLiteral("/webview"), -1, {}, webViewPage},
        {QStringLiteral("/register"),
         -1,
         {},
         RouteDefinition::plainPage(qml("Auth/RegisterPage.qml"))},
        {QStringLiteral("/"), 0, {}, RouteDefinition::plainPage(qml("Messages/MessagesPage.qml"))},
        {QStringLiteral("/learn"), 1, {}, RouteDefinition::plainPage(qml("Learn/LearnPage.qml"))},
        {QStringLiteral("/learn/:scenarioId"), -1, QStringLiteral("/learn"), learnScenarioPage},
        {QStringLiteral("/translate"),
         2,
         {},
         RouteDefinition::plainPage(qml("Translate/TranslatePage.qml"))},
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
        {QStringLiteral("/profile/push-debug"), -1, QStringLiteral("/profile"),
         RouteDefinition::plainPage(qml("Debug/PushDebugPage.qml"))},
        {QStringLiteral("/scan"), -1, {}, RouteDefinition::plainPage(qml("Auth/ScanPage.qml"))},
    };
}

} // namespace

QList<RouteDefinition> appRoutes()
{
    QList<RouteDefinition> routes = plainRoutes();
    // The areas whose pages others open hand in their own routes, with their pane pages.
    for (const QList<RouteDefinition>& area :
         {chat_routes::routes(), favorites_pane::routes(), contacts_pages::routes(),
          chat_info_pages::routes(), chat_history_pages::routes(), chat_forward_pages::routes()}) {
        routes.append(area);
    }
    return routes;
}
