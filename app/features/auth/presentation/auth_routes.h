#pragma once

#include "core/router/route_definition.h"

#include <QList>

// The sign-in, sign-up and password-reset pages, open while signed out, and the scan page.
namespace auth_routes {

QList<RouteDefinition> routes();

} // namespace auth_routes
