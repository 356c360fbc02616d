#pragma once

#include "core/state/provider.h"

#include <QString>

class AuthUser;
class PreferenceStore;
struct TranslationPrefs;

// A local copy of the user's global translation settings, "translation_global_prefs_" + user id
// holding the JSON text of TranslationPrefs. Written, never read back by the program; it stays
// at sign-out. A failed write throws PreferenceStoreError.
class TranslationGlobalPrefsStorage final {
public:
    explicit TranslationGlobalPrefsStorage(PreferenceStore& store);

    // Nothing for an empty user id.
    void save(const TranslationPrefs& prefs, const QString& userId);
    void syncFromUser(const AuthUser& user);

private:
    PreferenceStore& m_store;
};

extern const Provider<TranslationGlobalPrefsStorage> translationGlobalPrefsStorageProvider;
