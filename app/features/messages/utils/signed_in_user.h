#pragma once

#include "features/auth/models/auth_state.h"

#include <QString>

// The facts of the auth state that the display holders follow.
namespace signed_in_user {

// The signed-in user's id; empty without a user.
QString id(const AuthState& state);

// The user's display name or avatar differs between the two states; an absent user counts as
// absent values.
bool profileChanged(const AuthState& previous, const AuthState& next);

} // namespace signed_in_user
