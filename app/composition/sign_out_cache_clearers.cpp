#include "core/state/provider_container.h"
#include "features/auth/data/sign_out_clearing.h"
#include "features/chat/data/chat_message_cache.h"
#include "features/messages/data/conversation_cache_clearing.h"
#include "features/messages/data/conversation_display_cache.h"

// The caches a sign-out empties for the user who left, besides what each area registers itself.
namespace {

const bool kChatMessagesCleared =
    registerSignOutCacheClearer([](ProviderContainer& container, QString userId) {
        return container.read(chatMessageCacheProvider).clearAllForUser(userId);
    });

const bool kConversationsCleared = registerSignOutCacheClearer(clearConversationCaches);

const bool kConversationDisplayCleared =
    registerSignOutCacheClearer([](ProviderContainer& container, QString userId) {
        return container.read(conversationDisplayCacheProvider).clearAll(userId);
    });

} // namespace
