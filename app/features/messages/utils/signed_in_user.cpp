/*
 * Reads single facts out of auth states that may hold no user. Two states without a user count as
 * unchanged, and so do two different users with equal names and avatars, because ids are not
 * compared.
 */
#include "features/messages/utils/signed_in_user.h"

#include <optional>

namespace signed_in_user {

QString id(const AuthState& state)
{
    return state.user() ? state.user()->id : QString();
}

bool profileChanged(const AuthState& previous, const AuthState& next)
{
    const auto name = [](const AuthState& state) {
        return state.user() ? std::optional(state.user()->displayName) : std::nullopt;
    };
    const auto avatar = [](const AuthState& state) {
        return state.user() ? std::optional(state.user()->avatarUrl) : std::nullopt;
    };
    return name(previous) != name(next) || avatar(previous) != avatar(next);
}

} // namespace signed_in_user
