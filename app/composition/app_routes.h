#pragma once

#include "core/router/route_definition.h"

#include <QList>

// The route table: every page that is opened by a path, with the argument it takes, as each area
// hands in its own routes (with the pages the detail pane shows, where other areas open them
// there). The four shell branches are "/" (0), "/learn" (1), "/translate" (2) and "/profile" (3).
QList<RouteDefinition> appRoutes();

// The desktop shell's page, under the branches' stacks.
QUrl appShellPage();
