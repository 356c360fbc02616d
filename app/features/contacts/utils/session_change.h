#pragma once

class AuthState;

namespace session_change {

// A signed-in user's session ended: the user signed out, or another user took the place.
bool endsSession(const AuthState& previous, const AuthState& next);

} // namespace session_change
