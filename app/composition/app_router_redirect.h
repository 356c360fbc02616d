#pragma once

#include "core/router/app_router.h"
#include "features/auth/models/auth_status.h"

#include <QString>

#include <optional>

// Where the router sends a location for the session's status: a signed-out user to "/login"
// from every location that is not public, a signed-in user to "/" from the public ones, nowhere
// while the status is loading. Public are exactly "/login", "/register", "/forgot-password"
// and "/webview". `location` is the path without the query.
namespace app_router_redirect {

bool isPublicLocation(const QString& location);

std::optional<QString> redirectFor(const QString& location, AuthStatus status);

// redirectFor with `status`, as the router takes it.
AppRouter::Redirect forStatus(AuthStatus status);

} // namespace app_router_redirect
