#pragma once

#include "core/router/route_definition.h"

#include <QList>

// The chat's route, "/chat": over the window with a ChatTarget or ChatPageArgs (the message to
// locate), and in the detail pane with a ChatTarget.
namespace chat_routes {

QList<RouteDefinition> routes();

} // namespace chat_routes
