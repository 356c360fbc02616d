/*
 * Keeps one language code under a fixed key of the preference store. The code is normalised when
 * written and again when read, so a value stored in another form still comes out normalised.
 * Nothing is cached here: each call goes to the store.
 */
#include "features/translate/data/translate_tool_prefs_storage.h"

#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "features/translation/utils/translation_language.h"

const Provider<TranslateToolPrefsStorage>
    translateToolPrefsStorageProvider(QStringLiteral("translateToolPrefsStorage"), [](Ref& ref) {
        return std::make_unique<TranslateToolPrefsStorage>(ref.read(preferenceStoreProvider));
    });

namespace {

const QString kTargetLanguageKey = QStringLiteral("translate_tool_target_lang");

} // namespace

// The store is held by reference and must outlive this object.
TranslateToolPrefsStorage::TranslateToolPrefsStorage(PreferenceStore& store)
    : m_store(store)
{}

std::optional<QString> TranslateToolPrefsStorage::readTargetLanguage() const
{
    const std::optional<QString> stored = m_store.getString(kTargetLanguageKey);
    // Blank text counts as nothing stored, so the caller falls back to its own choice.
    if (!stored || stored->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return TranslationLanguage::normalize(*stored);
}

void TranslateToolPrefsStorage::writeTargetLanguage(const QString& code)
{
    m_store.setString(kTargetLanguageKey, TranslationLanguage::normalize(code));
}

void TranslateToolPrefsStorage::removeTargetLanguage()
{
    m_store.remove(kTargetLanguageKey);
}
