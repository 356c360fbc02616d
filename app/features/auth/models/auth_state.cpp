/*
 * Builds each published state from a fresh default one, so a new user carries no old error key and
 * a signed-out state no user.
 */
#include "features/auth/models/auth_state.h"

AuthState AuthState::authenticated(AuthUser user)
{
    AuthState state;
    state.m_status = AuthStatus::authenticated;
    state.m_user = std::move(user);
    return state;
}

AuthState AuthState::unauthenticated(std::optional<QString> errorKey,
                                     std::optional<qint64> retryAtMs)
{
    AuthState state;
    state.m_status = AuthStatus::unauthenticated;
    state.m_errorKey = std::move(errorKey);
    state.m_retryAtMs = retryAtMs;
    return state;
}
