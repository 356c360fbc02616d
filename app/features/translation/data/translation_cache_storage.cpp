/*
 * Keeps translated texts in one stored preference that is decoded whole, changed in memory and
 * written back whole. Reading goes through a Snapshot, which cleans the stored text and checks its
 * script before giving it out. Saving decodes the stored cache afresh, so a snapshot taken earlier
 * does not see the new entry.
 */
#include "features/translation/data/translation_cache_storage.h"

#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "features/translation/utils/sanitize_translation_text.h"
#include "features/translation/utils/translation_language.h"

const Provider<TranslationCacheStorage>
    translationCacheStorageProvider(QStringLiteral("translationCacheStorage"), [](Ref& ref) {
        return std::make_unique<TranslationCacheStorage>(ref.read(preferenceStoreProvider));
    });

TranslationCacheStorage::TranslationCacheStorage(PreferenceStore& preferences)
    : m_preferences(preferences)
{}

std::optional<QString> TranslationCacheStorage::read(const QString& conversationId,
                                                     const QString& messageKey,
                                                     const QString& language) const
{
    return snapshot().read(conversationId, messageKey, language);
}

std::optional<QString> TranslationCacheStorage::Snapshot::read(const QString& conversationId,
                                                               const QString& messageKey,
                                                               const QString& language) const
{
    const std::optional<QString> stored =
        m_entries.value(cacheKey(conversationId, messageKey, language));
    if (!stored) {
        return std::nullopt;
    }
    const QString cleaned = sanitizeTranslationText(*stored);
    // Checked after cleaning, so the check judges the very text the caller would get. A rejected
    // entry stays stored and merely reads as absent.
    if (!TranslationLanguage::matchesLanguageScript(language, cleaned)) {
        return std::nullopt;
    }
    return cleaned;
}

void TranslationCacheStorage::save(const QString& conversationId, const QString& messageKey,
                                   const QString& language, const QString& text)
{
    TranslationCacheEntries entries = readAll();
    entries.set(cacheKey(conversationId, messageKey, language), text);
    // A new key on top of 500 entries makes 501, and the one inserted first goes. Replacing a
    // present key changes neither the count nor its place, so it does not become newer.
    entries.trimTo(maxEntries);
    m_preferences.setString(preferenceKey, entries.encode());
}

// An unreadable stored cache reads as empty and stays until the next save replaces it.
TranslationCacheEntries TranslationCacheStorage::readAll() const
{
    const std::optional<QString> stored = m_preferences.getString(preferenceKey);
    if (!stored || stored->isEmpty()) {
        return {};
    }
    return TranslationCacheEntries::decode(*stored).value_or(TranslationCacheEntries());
}

QString TranslationCacheStorage::cacheKey(const QString& conversationId, const QString& messageKey,
                                          const QString& language)
{
    // Both read and save build their key here: "c1", "m2" and "en" give "c1|m2|en".
    return conversationId + u'|' + messageKey + u'|' + language;
}
