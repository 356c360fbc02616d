#pragma once

#include "core/router/route_definition.h"

#include <QList>

// The profile page, the root of the shell's fourth branch, and the pages its entries open.
namespace profile_routes {

QList<RouteDefinition> routes();

} // namespace profile_routes
