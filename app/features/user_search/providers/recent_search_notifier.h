#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/user_search/models/searched_user.h"

#include <QList>
#include <QString>

class AuthState;

// The recent searches of the signed-in user, newest first: read when the holder is made and
// again whenever another user signs in, and empty while nobody is. So one account never sees
// another's searches. Lives for the whole run.
class RecentSearchNotifier final : public Notifier<QList<SearchedUser>> {
    Q_OBJECT

public:
    // Keeps `user` first among the signed-in user's recent searches. Throws
    // PreferenceStoreError when the list cannot be written, which leaves the state as it was;
    // nothing while nobody is signed in.
    void add(const SearchedUser& user);
    // Forgets the signed-in user's recent searches. Throws PreferenceStoreError when they
    // cannot be removed, which leaves the state as it was.
    void clear();

protected:
    QList<SearchedUser> build(Ref& ref) override;

private:
    QList<SearchedUser> readFor(const QString& userId);

    // The user whose searches the state holds; empty while nobody is signed in.
    QString m_userId;
};

extern const Provider<RecentSearchNotifier> recentSearchProvider;
