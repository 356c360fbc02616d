/*
 * Supplies the table that matches locations to pages. Each row pairs a path pattern with a shell
 * branch or -1, the path of the route lying under it, and a function that turns a RouteMatch into
 * a RoutePage. Rows without arguments take that function from RouteDefinition::plainPage, the
 * unnamed namespace holds builders that read the query, a path parameter or the extra, and the
 * feature page headers provide the rest. The local builders keep no state, so a page depends on
 * its match alone, and the key they return decides whether navigating again keeps the page.
 */
#include "core/router/app_routes.h"

#include "features/chat/models/chat_page_args.h"
#include "features/chat_forward/presentation/chat_forward_pages.h"
#include "features/chat_history/presentation/chat_history_pages.h"
#include "features/chat_info/presentation/chat_info_pages.h"
#include "features/contacts/presentation/contacts_pages.h"
#include "features/conversation/models/chat_target.h"
#include "features/favorites/models/favorite_item.h"
#include "features/favorites/presentation/favorites_pane.h"

namespace {

QUrl qml(const char* path)
{
    // The path is appended as it is, so it must start with the module folder and no slash, as in
    // "Chat/ChatPage.qml".
    return QUrl(QStringLiteral("qrc:/Varmesh/") + QLatin1String(path));
}

RoutePage webViewPage(const RouteMatch& match)
{
    // The value comes back percent-decoded, and a missing key gives an empty string. An address
    // with its own "&" must arrive encoded: "url=a%26b" yields "a&b", while "url=a&b" yields only
    // "a".
    const QString url = match.queryValue(QStringLiteral("url"));
    // The address is part of the key because the path is the same for every web page; keyed by
    // path, two different addresses would count as one page. The title key is left out, so it does
    // not tell pages apart.
    return RoutePage{qml("Legal/WebViewPage.qml"),
                     {{QStringLiteral("url"), url},
                      {QStringLiteral("titleKey"), match.queryValue(QStringLiteral("titleKey"))}},
                     QStringLiteral("webview_") + url};
}

// The chat of a `ChatTarget`, or of `ChatPageArgs` with the message to locate.
RoutePage chatPage(const RouteMatch& match)
{
    ChatPageArgs args;
    // The metatype must be exactly one of the two types; a merely convertible value, or no extra
    // at all, falls through to the empty page.
    if (match.extra.metaType() == QMetaType::fromType<ChatPageArgs>()) {
        args = match.extra.value<ChatPageArgs>();
    } else if (match.extra.metaType() == QMetaType::fromType<ChatTarget>()) {
        // Only the target is filled in here; the other arguments keep their default-constructed
        // values.
        args.target = match.extra.value<ChatTarget>();
    } else {
        return RouteDefinition::emptyPage(match.location);
    }
    // Keyed by conversation, not by message: opening the same chat again to locate another message
    // gives the same key with different properties, so it counts as the same page.
    return RoutePage{qml("Chat/ChatPage.qml"),
                     {{QStringLiteral("target"), QVariant::fromValue(args.target)},
                      {QStringLiteral("locateMessageId"), args.locateMessageIdOrEmpty()},
                      {QStringLiteral("embedded"), false}},
                     args.target.conversationId()};
}

// A missing scenario id is empty.
RoutePage learnScenarioPage(const RouteMatch& match)
{
    // The name must equal the segment after ":" in the table's pattern. For "/learn/7" the value
    // is "7".
    const QString scenarioId = match.pathParameters.value(QStringLiteral("scenarioId"));
    // The key is the whole path without the query, so "/learn/7" and "/learn/8" are separate
    // pages.
    return RoutePage{
        qml("Learn/LearnScenarioPage.qml"),
        {{QStringLiteral("scenarioId"), scenarioId}, {QStringLiteral("embedded"), false}},
        match.location};
}

// Select mode exactly when the query's "select" is "true".
RoutePage favoritesPage(const RouteMatch& match)
{
    // The comparison is case-sensitive: "select=1", "select=TRUE" and a missing key all give
    // false.
    return favorites_pane::favoritesPage(
        match.queryValue(QStringLiteral("select")) == QLatin1String("true"), false);
}

// The note of a FavoriteItem argument; any other argument, or none, opens a new note.
RoutePage favoriteNotePage(const RouteMatch& match)
{
    const bool isFavorite = match.extra.metaType() == QMetaType::fromType<FavoriteItem>();
    // The explicit optional is needed because the two arms of the conditional must share a type,
    // and a FavoriteItem and std::nullopt have none.
    return favorites_pane::notePage(
        isFavorite ? std::optional<FavoriteItem>(match.extra.value<FavoriteItem>()) : std::nullopt,
        false);
}

} // namespace

QList<RouteDefinition> appRoutes()
{
    // Each branch from 0 to 3 has exactly one root row here, in line with AppRouter::kBranchCount.
    // Parents are linked by the text of their path, not by prefix: "/search" lies over "/", while
    // "/favorites/note" names no parent. Links can chain, so "/profile/account-password/change"
    // lies over "/profile/account-password", which lies over "/profile" on branch 3. When renaming
    // a path, change the parent text of its children too. No row sets panePage, so it stays empty
    // throughout.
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
        {QStringLiteral("/chat"), -1, {}, chatPage},
        {QStringLiteral("/favorites"), -1, {}, favoritesPage},
        {QStringLiteral("/favorites/note"), -1, {}, favoriteNotePage},
        {QStringLiteral("/friend-requests"),
         -1,
         {},
         RouteDefinition::plainPage(qml("Contacts/FriendRequestsPage.qml"))},
        {QStringLiteral("/contacts"), -1, {}, contacts_pages::contactsRoutePage},
        {QStringLiteral("/user-profile"), -1, {}, contacts_pages::userProfileRoutePage},
        {QStringLiteral("/search"), -1, QStringLiteral("/"),
         RouteDefinition::plainPage(qml("UserSearch/UserSearchPage.qml"))},
        {QStringLiteral("/profile/blacklist"), -1, QStringLiteral("/profile"),
         RouteDefinition::plainPage(qml("Contacts/BlacklistPage.qml"))},
        // Chat info: the pages around a chat.
        {QStringLiteral("/chat-info"), -1, {}, chat_info_pages::chatInfoRoutePage},
        {QStringLiteral("/group-members"), -1, {}, chat_info_pages::groupMembersRoutePage},
        {QStringLiteral("/group-members/add"), -1, {}, chat_info_pages::addGroupMembersRoutePage},
        {QStringLiteral("/group-members/remove"),
         -1,
         {},
         chat_info_pages::removeGroupMembersRoutePage},
        {QStringLiteral("/group-todos"), -1, {}, chat_info_pages::groupTodosRoutePage},
        {QStringLiteral("/work-group/create"), -1, {}, chat_info_pages::createWorkGroupRoutePage},
        {QStringLiteral("/chat-report"), -1, {}, chat_info_pages::chatReportRoutePage},
        // Chat history and the chat file picker.
        {QStringLiteral("/chat-search"), -1, {}, chat_history_pages::searchRoutePage},
        {QStringLiteral("/chat-search/calendar"), -1, {}, chat_history_pages::calendarRoutePage},
        {QStringLiteral("/chat-search/media"), -1, {}, chat_history_pages::mediaRoutePage},
        {QStringLiteral("/chat-search/files"), -1, {}, chat_history_pages::filesRoutePage},
        {QStringLiteral("/chat-search/cards"), -1, {}, chat_history_pages::cardsRoutePage},
        {QStringLiteral("/chat-file-picker"), -1, {}, chat_history_pages::filePickerRoutePage},
        // Forwarding and merged histories (chat_forward).
        {QStringLiteral("/chat-forward"), -1, {}, chat_forward_pages::forwardRoutePage},
        {QStringLiteral("/chat-merged-history"),
         -1,
         {},
         chat_forward_pages::mergedHistoryRoutePage},
    };
}
