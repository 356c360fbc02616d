/*
 * Turns translation settings into compact JSON text and stores it under a key of the user's own,
 * so several users' copies lie side by side. syncFromUser takes both settings and id from the user
 * object and goes through save, so the empty-id rule holds there too.
 */
#include "features/translation/data/translation_global_prefs_storage.h"

#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "features/auth/models/auth_user.h"
#include "features/translation/models/translation_prefs.h"

#include <QJsonDocument>

const Provider<TranslationGlobalPrefsStorage> translationGlobalPrefsStorageProvider(
    QStringLiteral("translationGlobalPrefsStorage"), [](Ref& ref) {
        return std::make_unique<TranslationGlobalPrefsStorage>(ref.read(preferenceStoreProvider));
    });

TranslationGlobalPrefsStorage::TranslationGlobalPrefsStorage(PreferenceStore& store)
    : m_store(store)
{}

void TranslationGlobalPrefsStorage::save(const TranslationPrefs& prefs, const QString& userId)
{
    // Without an id the key would be the bare prefix, belonging to no user.
    if (userId.isEmpty()) {
        return;
    }
    m_store.setString(
        QStringLiteral("translation_global_prefs_") + userId,
        QString::fromUtf8(QJsonDocument(prefs.toJson()).toJson(QJsonDocument::Compact)));
}

void TranslationGlobalPrefsStorage::syncFromUser(const AuthUser& user)
{
    save(TranslationPrefs::fromUser(user), user.id);
}
