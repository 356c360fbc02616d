/*
 * Holds the recent searches of one account at a time, with m_userId naming whose they are. build()
 * and the auth listener choose the account and load its list, while add() and clear() act on that
 * account in storage first and then on the state.
 */
#include "features/user_search/providers/recent_search_notifier.h"

#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/user_search/data/recent_search_storage.h"

const Provider<RecentSearchNotifier> recentSearchProvider(QStringLiteral("recentSearch"), [](Ref&) {
    return std::make_unique<RecentSearchNotifier>();
});

namespace {

QString signedInUserId(const AuthState& auth)
{
    return auth.status() == AuthStatus::authenticated ? auth.userOrEmpty().id : QString();
}

} // namespace

QList<SearchedUser> RecentSearchNotifier::build(Ref& ref)
{
    ref.listen(authProvider, [this](const AuthState&, const AuthState& next) {
        const QString userId = signedInUserId(next);
        // Auth changes that keep the same user id cause no new read. Signing out gives an empty
        // id, and so an empty list.
        if (userId != m_userId) {
            m_userId = userId;
            setState(readFor(userId));
        }
    });
    m_userId = signedInUserId(ref.read(authProvider).state());
    return readFor(m_userId);
}

QList<SearchedUser> RecentSearchNotifier::readFor(const QString& userId)
{
    if (userId.isEmpty()) {
        return {};
    }
    return ref().read(recentSearchStorageProvider).readAll(userId);
}

void RecentSearchNotifier::add(const SearchedUser& user)
{
    if (m_userId.isEmpty()) {
        return;
    }
    // The storage returns the updated list, which becomes the state as it is.
    setState(ref().read(recentSearchStorageProvider).add(m_userId, user));
}

void RecentSearchNotifier::clear()
{
    if (m_userId.isEmpty()) {
        return;
    }
    // Storage goes first: if it throws, setState() is skipped and the state still matches what is
    // kept.
    ref().read(recentSearchStorageProvider).clear(m_userId);
    setState({});
}
