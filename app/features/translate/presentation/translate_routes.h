#pragma once

#include "core/router/route_definition.h"

#include <QList>

// The translate tool, the root of the shell's third branch.
namespace translate_routes {

QList<RouteDefinition> routes();

} // namespace translate_routes
