#pragma once

#include "core/router/route_definition.h"

#include <QList>

// The web view page, "/webview?url=...&titleKey=...", open to a signed-out user too.
namespace legal_routes {

QList<RouteDefinition> routes();

} // namespace legal_routes
