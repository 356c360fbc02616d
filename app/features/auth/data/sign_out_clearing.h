#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

class ProviderContainer;

// What a sign-out removes of the user's stored data: each area registers what it stores for the
// signed-in user outside its holders (which end with the session anyway), and the composition
// registers the caches of the areas the session holder knows nothing of.
using SignOutClearer = std::function<void(ProviderContainer& container, const QString& userId)>;

// A clearer that empties a cache on disk and finishes later.
using SignOutCacheClearer =
    std::function<QCoro::Task<void>(ProviderContainer& container, QString userId)>;

// Adds a clearer that every later sign-out runs. Meant for a namespace-scope initialiser, so that
// the data is cleared whether or not its holder was created in this run:
//
//     const bool kToolLanguageCleared = registerSignOutClearer(
//         [](ProviderContainer& c, const QString&) { c.read(storageProvider).remove(); });
bool registerSignOutClearer(SignOutClearer clearer);
bool registerSignOutCacheClearer(SignOutCacheClearer clearer);

// Runs every registered clearer for `userId`: the plain ones in turn, then the cache clearers all
// at once. The first failure passes to the caller once all have finished.
QCoro::Task<void> runSignOutClearers(ProviderContainer& container, QString userId);
