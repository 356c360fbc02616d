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
    // memory and written once, just before the outermost transaction commits: a batch of
    // messages raises each member's counters many times, and one write per user and batch is
    // enough.
    qint64 nextInboxSeq(const QString& userId);
    qint64 nextConversationVersion(const QString& userId);
    qint64 inboxSeq(const QString& userId);
    qint64 conversationVersion(const QString& userId);

    // The counters as they stand, to go back to when the part of a transaction begun now is
    // rolled back while the transaction around it goes on.
    qsizetype counterMark() const { return m_undo.size(); }
    // Goes back to `mark` after a rolled-back part (marks of parts nested in it, given later,
    // change nothing more). When the whole transaction went, the counters are read from the
    // database again.
    void restoreCounters(qsizetype mark);
    // The counters are read from the database again, and raises not yet written are dropped.
    void forgetCounters();

private:
    struct Counters {
        qint64 inboxSeq = 0;
        qint64 conversationVersion = 0;
    };

    // A raise in the open transaction and what it changed.
    struct Undo {
        QString userId;
        Counters before;
        bool wasUnwritten = false;
    };

    // Raises one of the user's counters and has them written before the transaction commits.
    qint64 raise(const QString& userId, qint64 Counters::*counter);
    void writeCounters();
    // The counters are raised on every event; kept here, they cost one plain write each.
    Counters& countersOf(const QString& userId);

    ImSql& m_sql;
    QHash<QString, Counters> m_counters;
    QSet<QString> m_unwritten;
    QList<Undo> m_undo;
    // The transaction that writes the unwritten counters.
    quint64 m_writeSerial = 0;
    TransactionCache<QString, std::optional<::im::UserProfile>> m_profiles;
    // By owner and friend.
    TransactionCache<std::pair<QString, QString>, std::optional<QString>> m_remarks;
};

} // namespace localserver::im
