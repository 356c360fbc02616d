#include "features/chat/data/chat_message_cache.h"

#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"

namespace {

const QString kKeyPrefix = QStringLiteral("chat_messages_cache_");

} // namespace

const Provider<ChatMessageCache>
    chatMessageCacheProvider(QStringLiteral("chatMessageCache"), [](Ref& ref) {
        return std::make_unique<ChatMessageCache>(ref.read(preferenceStoreProvider));
    });

ChatMessageCache::ChatMessageCache(PreferenceStore& preferences)
    : m_preferences(preferences)
{}

QString ChatMessageCache::keyFor(const QString& userId, const QString& conversationId)
{
    return kKeyPrefix + userId + u'_' + conversationId;
}

QCoro::Task<void> ChatMessageCache::clearAllForUser(QString userId)
{
    // The trailing underscore keeps user "u1" from matching the entries of "u10".
    const QString prefix = keyFor(userId, QString());
    for (const QString& key : m_preferences.keys()) {
        if (key.startsWith(prefix)) {
            m_preferences.remove(key);
        }
    }
    co_return;
}
