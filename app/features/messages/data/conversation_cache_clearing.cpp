/*
 * Keeps a process-wide list of clearers and runs them after the list cache has been cleared.
 */
#include "features/messages/data/conversation_cache_clearing.h"

#include "core/state/provider_container.h"
#include "features/messages/data/conversation_list_cache.h"

#include <QList>

#include <exception>

namespace {

QList<ConversationCacheClearer>& clearers()
{
    // Built on first use, so registration works from initialisers of other files, whatever order
    // those run in.
    static QList<ConversationCacheClearer> registered;
    return registered;
}

} // namespace

bool registerConversationCacheClearer(ConversationCacheClearer clearer)
{
    clearers().append(std::move(clearer));
    return true;
}

QCoro::Task<void> clearConversationCaches(ProviderContainer& container, QString userId)
{
    std::exception_ptr failure;
    try {
        co_await container.read(conversationListCacheProvider).clear(userId);
    } catch (...) {
        failure = std::current_exception();
    }
    // Loops over a copy, because a clearer registered during an await could otherwise invalidate
    // the iteration.
    for (const ConversationCacheClearer& clearer : QList(clearers())) {
        try {
            co_await clearer(container, userId);
        } catch (...) {
            failure = failure ? failure : std::current_exception();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}
