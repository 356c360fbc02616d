#pragma once

#include "core/state/provider.h"
#include "features/translation/data/translation_cache_entries.h"

#include <QString>

#include <optional>

class PreferenceStore;

// Translated message texts kept across runs and sign-outs, one entry per conversation,
// message and language, in the preference "translation_cache"; the 500 newest stay.
class TranslationCacheStorage final {
public:
    static constexpr qsizetype maxEntries = 500;
    static inline const QString preferenceKey = QStringLiteral("translation_cache");

    explicit TranslationCacheStorage(PreferenceStore& preferences);

    // The cache as it is now, decoded once for many reads (the whole cache is one preference).
    class Snapshot final {
    public:
        // As TranslationCacheStorage::read.
        std::optional<QString> read(const QString& conversationId, const QString& messageKey,
                                    const QString& language) const;

    private:
        friend class TranslationCacheStorage;
        explicit Snapshot(TranslationCacheEntries entries)
            : m_entries(std::move(entries))
        {}
        TranslationCacheEntries m_entries;
    };

    // The cleaned cached text when it is written in the language's script, else nullopt.
    std::optional<QString> read(const QString& conversationId, const QString& messageKey,
                                const QString& language) const;
    Snapshot snapshot() const { return Snapshot(readAll()); }
    // Stores the text as given. Throws PreferenceStoreError when the write fails.
    void save(const QString& conversationId, const QString& messageKey, const QString& language,
              const QString& text);

private:
    TranslationCacheEntries readAll() const;
    static QString cacheKey(const QString& conversationId, const QString& messageKey,
                            const QString& language);

    PreferenceStore& m_preferences;
};

extern const Provider<TranslationCacheStorage> translationCacheStorageProvider;
