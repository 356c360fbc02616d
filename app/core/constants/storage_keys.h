#pragma once

#include <QLatin1StringView>

// Keys of the foundation's entries in the preference store and the secure credential store.
namespace storage_keys {

// Preference store.
inline constexpr QLatin1StringView environmentOverride{"environment_override"};
inline constexpr QLatin1StringView deviceId{"device_id"};
inline constexpr QLatin1StringView authUser{"auth_user"};
inline constexpr QLatin1StringView appLocale{"app_locale"};

// Secure credential store.
inline constexpr QLatin1StringView accessToken{"access_token"};
inline constexpr QLatin1StringView refreshToken{"refresh_token"};

} // namespace storage_keys
