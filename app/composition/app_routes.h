#pragma once

#include "core/router/route_definition.h"

#include <QList>

// The route table: every page that is opened by a path, with the argument it takes; the areas
// whose pages others open (also in the detail pane) hand in their own routes. The four shell
// branches are "/" (0), "/learn" (1), "/translate" (2) and "/profile" (3).
QList<RouteDefinition> appRoutes();
