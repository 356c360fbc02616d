/*
 * Reads and replaces the emoji list under a single preference key. Order, duplicates and length
 * are left as given: saveAll() overwrites the whole list, so a caller adding one emoji must pass
 * the others too.
 */
#include "features/chat/data/recent_emojis_storage.h"

#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"

const Provider<RecentEmojisStorage>
    recentEmojisStorageProvider(QStringLiteral("recentEmojisStorage"), [](Ref& ref) {
        return std::make_unique<RecentEmojisStorage>(ref.read(preferenceStoreProvider));
    });

RecentEmojisStorage::RecentEmojisStorage(PreferenceStore& preferences)
    : m_preferences(preferences)
{}

QStringList RecentEmojisStorage::readAll() const
{
    return m_preferences.getStringList(preferenceKey).value_or(QStringList());
}

void RecentEmojisStorage::saveAll(const QStringList& emojis)
{
    m_preferences.setStringList(preferenceKey, emojis);
}
