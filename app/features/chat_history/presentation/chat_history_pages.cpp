/*
 * Builds the pages for chat history and the file picker, each as a QML url, its initial properties
 * and a string that ends in the conversation id. The table at the end ties each path to a builder
 * that takes a route match; two entries also carry a builder for the detail pane, which takes the
 * target directly. Most route builders share one helper, while search unpacks its own argument
 * type.
 */
#include "features/chat_history/presentation/chat_history_pages.h"

#include "core/router/route_definition.h"
#include "features/chat/models/chat_history_search_args.h"
#include "features/conversation/models/chat_target.h"

namespace chat_history_pages {

namespace {

QUrl qml(const char* file)
{
    return QUrl(QStringLiteral("qrc:/Varmesh/ChatHistory/") + QLatin1String(file));
}

const QString kEmbedded = QStringLiteral("embedded");
const QString kTarget = QStringLiteral("target");

RoutePage targetPage(const RouteMatch& match, const char* file)
{
    // The types must match exactly. Without this check, value() would turn a missing or foreign
    // argument into a default-constructed target and the page would open for no real chat.
    if (match.extra.metaType() != QMetaType::fromType<ChatTarget>()) {
        return RouteDefinition::emptyPage(match.location);
    }
    const auto target = match.extra.value<ChatTarget>();
    // The id keeps two chats on one route apart: "/chat-search/media" with conversation "abc"
    // gives "/chat-search/media/abc".
    return RoutePage{qml(file),
                     {{kTarget, QVariant::fromValue(target)}, {kEmbedded, false}},
                     match.location + u'/' + target.conversationId()};
}

} // namespace

std::optional<QString> categoryRoute(ChatHistorySearchCategory category)
{
    // There is no default branch, so compilers that check switches over enums can warn when a new
    // category is not handled.
    switch (category) {
    case ChatHistorySearchCategory::date:
        return QStringLiteral("/chat-search/calendar");
    case ChatHistorySearchCategory::media:
        return QStringLiteral("/chat-search/media");
    case ChatHistorySearchCategory::files:
        return QStringLiteral("/chat-search/files");
    case ChatHistorySearchCategory::cards:
        return QStringLiteral("/chat-search/cards");
    case ChatHistorySearchCategory::search:
    case ChatHistorySearchCategory::transactions:
        break;
    }
    return std::nullopt;
}

RoutePage searchRoutePage(const RouteMatch& match)
{
    // This route expects the search arguments, not a bare ChatTarget as its siblings do, so it
    // cannot go through targetPage; a ChatTarget given here leads to the empty page.
    if (match.extra.metaType() != QMetaType::fromType<ChatHistorySearchArgs>()) {
        return RouteDefinition::emptyPage(match.location);
    }
    // Only the chat counts: the page always searches by text.
    const ChatTarget target = match.extra.value<ChatHistorySearchArgs>().target;
    return RoutePage{qml("ChatHistorySearchPage.qml"),
                     {{kTarget, QVariant::fromValue(target)}, {kEmbedded, false}},
                     match.location + u'/' + target.conversationId()};
}

RoutePage calendarRoutePage(const RouteMatch& match)
{
    return targetPage(match, "ChatHistoryCalendarPage.qml");
}

RoutePage mediaRoutePage(const RouteMatch& match)
{
    return targetPage(match, "ChatHistoryMediaPage.qml");
}

RoutePage filesRoutePage(const RouteMatch& match)
{
    return targetPage(match, "ChatHistoryFilesPage.qml");
}

RoutePage cardsRoutePage(const RouteMatch& match)
{
    return targetPage(match, "ChatHistoryCardsPage.qml");
}

RoutePage filePickerRoutePage(const RouteMatch& match)
{
    return targetPage(match, "ChatFilePickerPage.qml");
}

RoutePage searchPanePage(const ChatTarget& target)
{
    // There is no route match to take a location from, so a fixed prefix stands in: conversation
    // "abc" gives "chat_search_abc", distinct from the "/chat-search/abc" of the route page.
    return RoutePage{qml("ChatHistorySearchPage.qml"),
                     {{kTarget, QVariant::fromValue(target)}, {kEmbedded, true}},
                     QStringLiteral("chat_search_") + target.conversationId()};
}

RoutePage filePickerPanePage(const ChatTarget& target)
{
    // Its own prefix keeps the picker distinct from the search pane of the same chat.
    return RoutePage{qml("ChatFilePickerPage.qml"),
                     {{kTarget, QVariant::fromValue(target)}, {kEmbedded, true}},
                     QStringLiteral("chat_file_picker_") + target.conversationId()};
}

QList<RouteDefinition> routes()
{
    // The calendar, media, files and cards paths are repeated in categoryRoute; change both
    // together, or a quick entry will name a path that is not in this table.
    return {
        {QStringLiteral("/chat-search"),
         -1,
         {},
         searchRoutePage,
         RouteDefinition::pageOf<ChatTarget>(searchPanePage)},
        {QStringLiteral("/chat-search/calendar"), -1, {}, calendarRoutePage},
        {QStringLiteral("/chat-search/media"), -1, {}, mediaRoutePage},
        {QStringLiteral("/chat-search/files"), -1, {}, filesRoutePage},
        {QStringLiteral("/chat-search/cards"), -1, {}, cardsRoutePage},
        {QStringLiteral("/chat-file-picker"),
         -1,
         {},
         filePickerRoutePage,
         RouteDefinition::pageOf<ChatTarget>(filePickerPanePage)},
    };
}

} // namespace chat_history_pages
