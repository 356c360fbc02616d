#pragma once

#include "core/router/route_definition.h"
#include "core/router/route_match.h"
#include "core/router/route_page.h"
#include "features/chat/models/chat_history_search_category.h"

#include <QList>
#include <QString>

#include <optional>

class ChatTarget;

// The pages of a chat's history and the chat file picker, as the routes and the detail pane show
// them. Route pages are not embedded; a route given another argument than its own builds the
// empty page.
namespace chat_history_pages {

// The route of a quick entry of the search page: date, media, files, cards; none for others.
std::optional<QString> categoryRoute(ChatHistorySearchCategory category);

// "/chat-search" with a ChatHistorySearchArgs: pops the chosen message id (a text) or nothing.
RoutePage searchRoutePage(const RouteMatch& match);
// "/chat-search/calendar", "/media", "/files", "/cards" with a ChatTarget.
RoutePage calendarRoutePage(const RouteMatch& match);
RoutePage mediaRoutePage(const RouteMatch& match);
RoutePage filesRoutePage(const RouteMatch& match);
RoutePage cardsRoutePage(const RouteMatch& match);
// "/chat-file-picker" with a ChatTarget: pops QList<ChatFilePickSelection>, or nothing.
RoutePage filePickerRoutePage(const RouteMatch& match);

// The search page in the detail pane: its opener pushes it for a result, the chosen message id
// (a text), or none.
RoutePage searchPanePage(const ChatTarget& target);
// The file picker in the detail pane: its opener pushes it for a result, a
// QList<ChatFilePickSelection>, or none when the user cancels.
RoutePage filePickerPanePage(const ChatTarget& target);

// Every route above; "/chat-search" and "/chat-file-picker" have their pane pages, with a
// ChatTarget.
QList<RouteDefinition> routes();

} // namespace chat_history_pages
