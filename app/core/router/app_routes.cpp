#include "core/router/app_routes.h"

#include "features/chat/models/chat_page_args.h"
#include "features/chat/models/chat_target.h"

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

// The chat of a `ChatTarget`, or of `ChatPageArgs` with the message to locate.
RoutePage chatPage(const RouteMatch& match)
{
    ChatPageArgs args;
    if (match.extra.metaType() == QMetaType::fromType<ChatPageArgs>()) {
        args = match.extra.value<ChatPageArgs>();
    } else if (match.extra.metaType() == QMetaType::fromType<ChatTarget>()) {
        args.target = match.extra.value<ChatTarget>();
    } else {
        return RouteDefinition::emptyPage(match.location);
    }
    return RoutePage{qml("Chat/ChatPage.qml"),
                     {{QStringLiteral("target"), QVariant::fromValue(args.target)},
                      {QStringLiteral("locateMessageId"), args.locateMessageIdOrEmpty()},
                      {QStringLiteral("embedded"), false}},
                     args.target.conversationId()};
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
        {QStringLiteral("/profile/push-debug"), -1, QStringLiteral("/profile"),
         RouteDefinition::plainPage(qml("Debug/PushDebugPage.qml"))},
        {QStringLiteral("/chat"), -1, {}, chatPage},
        {QStringLiteral("/friend-requests"),
         -1,
         {},
         RouteDefinition::plainPage(qml("Contacts/FriendRequestsPage.qml"))},
    };
}
