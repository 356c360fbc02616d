#pragma once

#include "core/router/route_definition.h"

#include <QList>

// The learn page, the root of the shell's second branch, and a scenario over it.
namespace learn_routes {

QList<RouteDefinition> routes();

} // namespace learn_routes
