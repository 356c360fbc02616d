#pragma once

#include "core/router/route_definition.h"

#include <QList>

// The messages page, the root of the shell's first branch, "/".
namespace messages_routes {

QList<RouteDefinition> routes();

} // namespace messages_routes
