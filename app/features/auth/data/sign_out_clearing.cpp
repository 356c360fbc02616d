#include "features/auth/data/sign_out_clearing.h"

#include <QList>

#include <exception>

namespace {

QList<SignOutClearer>& clearers()
{
    static QList<SignOutClearer> registered;
    return registered;
}

} // namespace

bool registerSignOutClearer(SignOutClearer clearer)
{
    clearers().append(std::move(clearer));
    return true;
}

void runSignOutClearers(ProviderContainer& container, const QString& userId)
{
    std::exception_ptr failure;
    for (const SignOutClearer& clearer : QList(clearers())) {
        try {
            clearer(container, userId);
        } catch (...) {
            failure = failure ? failure : std::current_exception();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}
