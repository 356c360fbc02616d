#pragma once

#include "core/router/route_definition.h"

#include <QList>

// The routes of the forward target page and the merged history page.
namespace chat_forward_pages {

// "/chat-forward": the argument must be a ChatForwardArgs; anything else shows an empty view.
RoutePage forwardRoutePage(const RouteMatch& match);
// "/chat-merged-history": the merged-forward message (an im::MessageRecord); anything else
// shows an empty view.
RoutePage mergedHistoryRoutePage(const RouteMatch& match);

// Both routes above.
QList<RouteDefinition> routes();

} // namespace chat_forward_pages
