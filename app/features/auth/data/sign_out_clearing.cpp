/*
 * Collects clearers in two process-wide lists and runs them at sign-out. A failing clearer does
 * not stop the others.
 */
#include "features/auth/data/sign_out_clearing.h"

#include <QList>

#include <exception>
#include <vector>

namespace {

// A function-local static exists from its first use, so initialisers in other source files can
// register whatever order they run in.
QList<SignOutClearer>& clearers()
{
    static QList<SignOutClearer> registered;
    return registered;
}

QList<SignOutCacheClearer>& cacheClearers()
{
    static QList<SignOutCacheClearer> registered;
    return registered;
}

} // namespace

bool registerSignOutClearer(SignOutClearer clearer)
{
    clearers().append(std::move(clearer));
    return true;
}

bool registerSignOutCacheClearer(SignOutCacheClearer clearer)
{
    cacheClearers().append(std::move(clearer));
    return true;
}

QCoro::Task<void> runSignOutClearers(ProviderContainer& container, QString userId)
{
    std::exception_ptr failure;
    // Iterates over a copy, so a clearer that registers another one cannot disturb the loop.
    for (const SignOutClearer& clearer : QList(clearers())) {
        try {
            clearer(container, userId);
        } catch (...) {
            failure = failure ? failure : std::current_exception();
        }
    }
    std::vector<QCoro::Task<void>> clearing;
    for (const SignOutCacheClearer& clearer : QList(cacheClearers())) {
        try {
            // The call already starts the work; the tasks are awaited only afterwards, which lets
            // them overlap.
            clearing.push_back(clearer(container, userId));
        } catch (...) {
            failure = failure ? failure : std::current_exception();
        }
    }
    for (QCoro::Task<void>& cleared : clearing) {
        try {
            co_await std::move(cleared);
        } catch (...) {
            // Keeps the first failure in list order, not in time.
            failure = failure ? failure : std::current_exception();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}
