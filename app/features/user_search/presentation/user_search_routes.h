#pragma once

#include "core/router/route_definition.h"
#include "core/router/route_page.h"

#include <QList>

// People search, over the messages branch and beside the list.
namespace user_search_routes {

// Embedded, keyed for the pane.
RoutePage userSearchPanePage();

// "/search", with its pane page.
QList<RouteDefinition> routes();

} // namespace user_search_routes
