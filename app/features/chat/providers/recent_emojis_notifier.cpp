/*
 * Keeps the recent emojis as notifier state and mirrors them to storage. build loads the stored
 * list and keeps the storage pointer that record later writes through, so build has to run first.
 */
#include "features/chat/providers/recent_emojis_notifier.h"

#include "core/logger/app_logger.h"
#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "features/chat/data/recent_emojis_storage.h"

const Provider<RecentEmojisNotifier> recentEmojisProvider(QStringLiteral("recentEmojis"), [](Ref&) {
    return std::make_unique<RecentEmojisNotifier>();
});

QStringList RecentEmojisNotifier::build(Ref& ref)
{
    m_storage = &ref.read(recentEmojisStorageProvider);
    return m_storage->readAll();
}

void RecentEmojisNotifier::record(const QString& emoji)
{
    QStringList emojis{emoji};
    for (const QString& recent : state()) {
        if (recent != emoji) {
            emojis.append(recent);
        }
    }
    // Choosing a new emoji with 8 listed makes 9, and the oldest drops off.
    if (emojis.size() > maxEmojis) {
        emojis.resize(maxEmojis);
    }
    // The state changes before the write, so the new order shows even when saving fails.
    setState(emojis);
    try {
        m_storage->saveAll(emojis);
    } catch (const PreferenceStoreError& error) {
        AppLogger::w(QStringLiteral("Saving recent emojis failed"), error);
    }
}
