#pragma once

#include "core/state/provider.h"
#include "features/auth/models/auth_user.h"

#include <optional>

class PreferenceStore;

// The signed-in user, kept as the JSON text of AuthUser under "auth_user".
class SessionStorage final {
public:
    explicit SessionStorage(PreferenceStore& preferences);

    // Throws PreferenceStoreError when the store cannot write.
    void saveUser(const AuthUser& user);

    // Nothing when no user is stored; a stored text that cannot be read is logged and reads as
    // nothing, and stays as it is until the next save or clear.
    std::optional<AuthUser> readUser() const;

    // Throws PreferenceStoreError when the store cannot remove the entry.
    void clear();

private:
    PreferenceStore& m_preferences;
};

extern const Provider<SessionStorage> sessionStorageProvider;
