#pragma once

#include <QString>

#include <functional>

class ProviderContainer;

// What a sign-out removes of the user's stored data besides the caches the session holder clears
// itself: each area registers what it stores for the signed-in user outside its holders (which
// end with the session anyway).
using SignOutClearer = std::function<void(ProviderContainer& container, const QString& userId)>;

// Adds a clearer that every later sign-out runs. Meant for a namespace-scope initialiser, so that
// the data is cleared whether or not its holder was created in this run:
//
//     const bool kToolLanguageCleared = registerSignOutClearer(
//         [](ProviderContainer& c, const QString&) { c.read(storageProvider).remove(); });
bool registerSignOutClearer(SignOutClearer clearer);

// Runs every registered clearer for `userId`; the first failure passes to the caller once all
// have run.
void runSignOutClearers(ProviderContainer& container, const QString& userId);
