#pragma once

#include "core/state/provider.h"
#include "features/user_search/models/searched_user.h"

#include <QList>
#include <QString>

class PreferenceStore;

// The users a people search found, newest first and at most 20, kept per signed-in user in the
// preference store under "recent_user_searches_" + the user id: one account never reads
// another's. Sign-out leaves them in place.
class RecentSearchStorage final {
public:
    static constexpr qsizetype kMaxEntries = 20;

    explicit RecentSearchStorage(PreferenceStore& store);

    static QString keyFor(const QString& userId);

    // The kept list. A missing entry, or one that is not a JSON array, is an empty list; an
    // element that cannot be read is left out (with a warning), the others stay.
    QList<SearchedUser> readAll(const QString& userId) const;
    // Puts `user` first, found now, in place of every entry of the same id and, when the user
    // has a phone, of the same phone; keeps the first 20; writes the list and gives it. Throws
    // PreferenceStoreError when the write fails.
    QList<SearchedUser> add(const QString& userId, const SearchedUser& user);
    // Replaces the kept list. Throws PreferenceStoreError when the write fails.
    void saveAll(const QString& userId, const QList<SearchedUser>& users);
    // Removes the entry. Throws PreferenceStoreError when that fails.
    void clear(const QString& userId);

private:
    PreferenceStore& m_store;
};

extern const Provider<RecentSearchStorage> recentSearchStorageProvider;
