#pragma once

#include "core/router/route_definition.h"

#include <QList>

// The push diagnostics page, over the profile branch.
namespace debug_routes {

QList<RouteDefinition> routes();

} // namespace debug_routes
