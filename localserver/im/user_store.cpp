/*
 * Keeps user rows, friendships and blacklists in the database through ImSql, and hands out
 * per-user counters that run ahead of it in memory. Profile and remark reads pass through
 * transaction caches, which the writers here clear before they change a row. A counter raise takes
 * effect in memory at once, notes what it changed for undo, and leaves one write per user to a
 * hook that runs before the commit. A caller that may roll back part of a transaction takes
 * counterMark() first and hands it to restoreCounters() afterwards.
 */
#include "localserver/im/user_store.h"

#include "localserver/core/database.h"
#include "localserver/im/im_sql.h"

namespace localserver::im {

UserStore::UserStore(ImSql& sql)
    : m_sql(sql)
    , m_profiles(sql.database())
    , m_remarks(sql.database())
{}

bool UserStore::exists(const QString& userId)
{
    return m_sql.scalar(QStringLiteral("SELECT 1 FROM im_users WHERE user_id = ?"), {userId})
        .isValid();
}

std::optional<::im::UserProfile> UserStore::profile(const QString& userId)
{
    // The outer optional tells whether an answer is cached, the inner one whether the user exists,
    // so a missing user is remembered as well.
    if (auto kept = m_profiles.find(userId)) {
        return *kept;
    }
    std::optional<::im::UserProfile> found;
    m_sql.each(
        QStringLiteral("SELECT nick_name, face_url FROM im_users WHERE user_id = ?"), {userId},
        [&](const ImSql::Row& row) {
            found = ::im::UserProfile{userId, row.value(0).toString(), row.value(1).toString()};
        });
    return m_profiles.keep(userId, found);
}

bool UserStore::ensure(const QString& userId, qint64 now)
{
    // The cache may hold "no such user" for this id, which the insert is about to make untrue.
    m_profiles.clear();
    return m_sql.write(QStringLiteral("INSERT OR IGNORE INTO im_users (user_id, created_at) "
                                      "VALUES (?, ?)"),
                       {userId, now}) > 0;
}

void UserStore::setProfile(const QString& userId, const std::optional<QString>& nickName,
                           const std::optional<QString>& faceUrl, qint64 now)
{
    m_profiles.clear();
    // The updates below match nothing without a row, so the account is created first.
    ensure(userId, now);
    // An absent value leaves its column as it is, while a present but empty one is written.
    if (nickName) {
        m_sql.write(QStringLiteral("UPDATE im_users SET nick_name = ? WHERE user_id = ?"),
                    {ImSql::text(*nickName), userId});
    }
    if (faceUrl) {
        m_sql.write(QStringLiteral("UPDATE im_users SET face_url = ? WHERE user_id = ?"),
                    {ImSql::text(*faceUrl), userId});
    }
}

std::optional<QString> UserStore::remark(const QString& owner, const QString& friendId)
{
    const std::pair<QString, QString> key{owner, friendId};
    if (auto kept = m_remarks.find(key)) {
        return *kept;
    }
    const QVariant value = m_sql.scalar(
        QStringLiteral("SELECT remark FROM im_friendships WHERE owner = ? AND friend = ?"),
        {owner, friendId});
    // No row becomes nullopt, which keeps "not a friend" apart from a friend whose remark is
    // empty.
    return m_remarks.keep(key, value.isValid() ? std::optional<QString>(value.toString())
                                               : std::nullopt);
}

QHash<QString, QString> UserStore::remarks(const QString& owner)
{
    QHash<QString, QString> remarks;
    m_sql.each(QStringLiteral("SELECT friend, remark FROM im_friendships WHERE owner = ?"), {owner},
               [&](const ImSql::Row& row) {
                   remarks.insert(row.value(0).toString(), row.value(1).toString());
               });
    return remarks;
}

void UserStore::setFriend(const QString& owner, const QString& friendId, const QString& remark)
{
    m_remarks.clear();
    // Setting the same pair again replaces its remark. Only the owner's side is written; the
    // opposite direction is a row of its own.
    m_sql.write(QStringLiteral("INSERT INTO im_friendships (owner, friend, remark) VALUES (?, ?, "
                               "?) ON CONFLICT (owner, friend) DO UPDATE SET remark = "
                               "excluded.remark"),
                {owner, friendId, ImSql::text(remark)});
}

bool UserStore::removeFriend(const QString& owner, const QString& friendId)
{
    m_remarks.clear();
    return m_sql.write(QStringLiteral("DELETE FROM im_friendships WHERE owner = ? AND friend = ?"),
                       {owner, friendId}) > 0;
}

QList<std::pair<QString, QString>> UserStore::friendOwners(const QString& friendId)
{
    QList<std::pair<QString, QString>> owners;
    m_sql.each(QStringLiteral("SELECT owner, remark FROM im_friendships WHERE friend = ?"),
               {friendId}, [&](const ImSql::Row& row) {
                   owners.append({row.value(0).toString(), row.value(1).toString()});
               });
    return owners;
}

bool UserStore::isBlocked(const QString& owner, const QString& blocked)
{
    return m_sql
        .scalar(QStringLiteral("SELECT 1 FROM im_blacklists WHERE owner = ? AND blocked = ?"),
                {owner, blocked})
        .isValid();
}

void UserStore::setBlocked(const QString& owner, const QString& blocked, bool on)
{
    if (on) {
        m_sql.write(QStringLiteral("INSERT OR IGNORE INTO im_blacklists (owner, blocked) VALUES "
                                   "(?, ?)"),
                    {owner, blocked});
    } else {
        m_sql.write(QStringLiteral("DELETE FROM im_blacklists WHERE owner = ? AND blocked = ?"),
                    {owner, blocked});
    }
}

// Reads both counters on first use and answers from memory afterwards; a user without a row starts
// from zeros. The reference points into the hash, so use it before another user's counters are
// loaded, since an insert may move the entries.
UserStore::Counters& UserStore::countersOf(const QString& userId)
{
    auto it = m_counters.find(userId);
    if (it == m_counters.end()) {
        Counters counters;
        m_sql.each(QStringLiteral("SELECT inbox_seq, conv_version FROM im_users WHERE user_id = ?"),
                   {userId}, [&](const ImSql::Row& row) {
                       counters.inboxSeq = row.value(0).toLongLong();
                       counters.conversationVersion = row.value(1).toLongLong();
                   });
        it = m_counters.insert(userId, counters);
    }
    return *it;
}

qint64 UserStore::raise(const QString& userId, qint64 Counters::*counter)
{
    Database& database = m_sql.database();
    Counters& counters = countersOf(userId);
    if (database.inTransaction()) {
        // Taken before the increment: raising an inbox sequence of 7 stores 7 here, leaves 8 in
        // memory and returns 8. Outside a transaction there is nothing to roll back to, so no
        // entry is made.
        m_undo.append({userId, counters, m_unwritten.contains(userId)});
    }
    const qint64 value = ++(counters.*counter);
    // Must be worked out before the insert below, after which the set is never empty. The serial
    // tells a hook of this transaction from one left by an earlier transaction. If a partial
    // rollback has emptied the set, the next raise registers again; should both hooks run, the
    // second finds nothing to write.
    const bool registered = !m_unwritten.isEmpty() && m_writeSerial == database.transactionSerial();
    m_unwritten.insert(userId);
    if (!registered) {
        m_writeSerial = database.transactionSerial();
        // Outside a transaction this writes at once.
        database.beforeCommit([this] { writeCounters(); });
    }
    return value;
}

qint64 UserStore::nextInboxSeq(const QString& userId)
{
    return raise(userId, &Counters::inboxSeq);
}

qint64 UserStore::nextConversationVersion(const QString& userId)
{
    return raise(userId, &Counters::conversationVersion);
}

void UserStore::writeCounters()
{
    m_undo.clear();
    // The set is emptied before the loop walks its old contents. A user raised ten times is in it
    // once and gets a single UPDATE with the final values of both counters.
    for (const QString& userId : std::exchange(m_unwritten, {})) {
        const Counters& counters = m_counters[userId];
        m_sql.write(
            QStringLiteral("UPDATE im_users SET inbox_seq = ?, conv_version = ? WHERE user_id = ?"),
            {counters.inboxSeq, counters.conversationVersion, userId});
    }
}

void UserStore::restoreCounters(qsizetype mark)
{
    // With the whole transaction gone, the undo entries no longer matter; dropping everything
    // makes the next read load the stored values.
    if (!m_sql.database().inTransaction()) {
        forgetCounters();
        return;
    }
    // Newest first, so the oldest entry after the mark has the last word. Raising 5 to 6 and then
    // 7 leaves entries with 5 and 6; undoing sets 6, then 5. The first of those raises also put
    // the user in the unwritten set, so undoing it takes the user out again, while a user already
    // waiting before the mark stays in.
    while (m_undo.size() > mark) {
        const Undo undo = m_undo.takeLast();
        m_counters[undo.userId] = undo.before;
        if (!undo.wasUnwritten) {
            m_unwritten.remove(undo.userId);
        }
    }
}

void UserStore::forgetCounters()
{
    m_counters.clear();
    m_unwritten.clear();
    m_undo.clear();
    // These caches may hold values read after a write that has since been rolled back, so they go
    // together with the counters.
    m_profiles.clear();
    m_remarks.clear();
}

qint64 UserStore::inboxSeq(const QString& userId)
{
    return countersOf(userId).inboxSeq;
}

qint64 UserStore::conversationVersion(const QString& userId)
{
    return countersOf(userId).conversationVersion;
}

} // namespace localserver::im
