#pragma once

#include "im/user_records.h"
#include "localserver/im/transaction_cache.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace localserver::im {

class ImSql;

// Accounts, profiles, friendships (one row per side), blacklists and each user's counters.
class UserStore {
public:
    explicit UserStore(ImSql& sql);

    bool exists(const QString& userId);
    std::optional<::im::UserProfile> profile(const QString& userId);
    // Creates the account when it is missing; answers whether it was created.
    bool ensure(const QString& userId, qint64 now);
    void setProfile(const QString& userId, const std::optional<QString>& nickName,
                    const std::optional<QString>& faceUrl, qint64 now);

    std::optional<QString> remark(const QString& owner, const QString& friendId);
    // The viewer's remarks for all of these users at once (friends only).
    QHash<QString, QString> remarks(const QString& owner);
    void setFriend(const QString& owner, const QString& friendId, const QString& remark);
    bool removeFriend(const QString& owner, const QString& friendId);
    // Owners that hold `friendId` as a friend, with their remark for them.
    QList<std::pair<QString, QString>> friendOwners(const QString& friendId);

    bool isBlocked(const QString& owner, const QString& blocked);
    void setBlocked(const QString& owner, const QString& blocked, bool on);

    // Raises and answers the user's inbox sequence or conversation version. The raise is kept in
    // memory until `writeCounters`: a message to a group raises every member's counters a few
    // times, and one write per user and transaction is enough.
    qint64 nextInboxSeq(const QString& userId);
    qint64 nextConversationVersion(const QString& userId);
    qint64 inboxSeq(const QString& userId);
    qint64 conversationVersion(const QString& userId);
    // Writes the counters raised since the last call (inside the caller's transaction).
    void writeCounters();
    // After a rolled-back transaction: the counters are read from the database again, and raises
    // not yet written are dropped with it.
    void forgetCounters();

private:
    struct Counters {
        qint64 inboxSeq = 0;
        qint64 conversationVersion = 0;
    };
    // The counters are raised on every event; kept here, they cost one plain write each.
    Counters& countersOf(const QString& userId);

    ImSql& m_sql;
    QHash<QString, Counters> m_counters;
    QSet<QString> m_unwritten;
    TransactionCache<QString, std::optional<::im::UserProfile>> m_profiles;
    // By owner and friend.
    TransactionCache<std::pair<QString, QString>, std::optional<QString>> m_remarks;
};

} // namespace localserver::im
