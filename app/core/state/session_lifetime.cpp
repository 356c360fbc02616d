/*
 * Defines the session-scoped provider, whose factory makes a SessionLifetime without using its
 * Ref.
 */
#include "core/state/session_lifetime.h"

#include "core/state/provider_container.h"

const Provider<SessionLifetime>
    sessionLifetimeProvider(QStringLiteral("sessionLifetime"),
                            [](Ref&) { return std::make_unique<SessionLifetime>(); },
                            {.sessionScoped = true});
