/*
 * Decides from a path and the session status whether the router must go elsewhere; an empty result
 * means stay. Both targets are stable: "/login" is public and "/" is not, so asking again about
 * the target with the same status gives no further redirect.
 */
#include "composition/app_router_redirect.h"

#include "core/logger/app_logger.h"

#include <QMetaEnum>

namespace app_router_redirect {

// Compares whole strings, so "/login/" or "/login?x=1" would not count as public.
bool isPublicLocation(const QString& location)
{
    return location == QLatin1String("/login") || location == QLatin1String("/register") ||
           location == QLatin1String("/forgot-password") || location == QLatin1String("/webview");
}

std::optional<QString> redirectFor(const QString& location, AuthStatus status)
{
    AppLogger::d(QStringLiteral("Router redirect: location=") + location +
                 QStringLiteral(", auth=AuthStatus.") +
                 QString::fromLatin1(
                     QMetaEnum::fromType<AuthStatus>().valueToKey(static_cast<int>(status))));
    // Tested first, as loading also differs from authenticated and would otherwise send a user
    // whose session is still being read to "/login".
    if (status == AuthStatus::loading) {
        return std::nullopt;
    }
    const bool isPublic = isPublicLocation(location);
    if (status != AuthStatus::authenticated && !isPublic) {
        return QStringLiteral("/login");
    }
    if (status == AuthStatus::authenticated && isPublic) {
        return QStringLiteral("/");
    }
    return std::nullopt;
}

AppRouter::Redirect forStatus(AuthStatus status)
{
    return [status](const QString& location) { return redirectFor(location, status); };
}

} // namespace app_router_redirect
