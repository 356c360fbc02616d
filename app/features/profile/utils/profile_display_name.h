#pragma once

#include "features/auth/models/auth_user.h"

#include <QString>

#include <optional>

// The name the profile shows for `user`: the trimmed display name, else the account label, an
// e-mail address shortened to its local part with the first character upper-cased; "" without
// a user.
QString resolveProfileDisplayName(const std::optional<AuthUser>& user);
