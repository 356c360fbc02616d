/*
 * Compares two successive sign-in states to tell whether the earlier signed-in user is gone.
 */
#include "features/contacts/utils/session_change.h"

#include "features/auth/models/auth_state.h"

namespace session_change {

bool endsSession(const AuthState& previous, const AuthState& next)
{
    if (previous.status() != AuthStatus::authenticated) {
        return false;
    }
    // Going straight from user A to user B counts as an end; a change in the same user's other
    // data doesn't.
    return next.status() != AuthStatus::authenticated ||
           previous.userOrEmpty().id != next.userOrEmpty().id;
}

} // namespace session_change
