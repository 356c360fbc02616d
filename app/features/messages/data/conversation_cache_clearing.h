#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

class ProviderContainer;

// What a sign-out removes of a user's conversation caches: the conversation list cache (closed
// for that user until the next connection) and whatever the holders that follow the list
// registered (their title, profile and avatar caches).
using ConversationCacheClearer =
    std::function<QCoro::Task<void>(ProviderContainer& container, QString userId)>;

// Adds a clearer that every later sign-out runs. Meant for a namespace-scope initialiser, so that
// a cache is cleared whether or not its holder was created in this run:
//
//     const bool kDisplayCacheCleared = registerConversationCacheClearer(
//         [](ProviderContainer& c, QString id) { return c.read(cacheProvider).clearAll(id); });
bool registerConversationCacheClearer(ConversationCacheClearer clearer);

// Clears the list cache of `userId` and runs every registered clearer, each in turn; the first
// failure passes to the caller once all have run.
QCoro::Task<void> clearConversationCaches(ProviderContainer& container, QString userId);
