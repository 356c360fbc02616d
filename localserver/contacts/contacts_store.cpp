/*
 * Runs the SQL for friendships, remarks, friend requests and the blacklist, and turns rows into
 * ListedUser and FriendRequest values. Two mappers, listedUsers and requests, read columns by
 * position, so they and the column lists must change together. Apart from insertRequest, the
 * writes lean on keys and WHERE clauses instead of reading first, and return whether a row was
 * affected.
 */
#include "localserver/contacts/contacts_store.h"

#include "localserver/core/database.h"

#include <QSqlQuery>
#include <QVariant>

namespace localserver {

namespace {

// The columns `listedUsers` reads, for a query that joins a user `u` to the owner's rows.
const QString kListedColumns = QStringLiteral(
    "u.id, u.display_name, u.avatar_url, u.phone, COALESCE(f.remark, ''), f.owner_id IS NOT NULL, "
    "b.owner_id IS NOT NULL");

// This order is shared by the mapper requests, which reads by index, and insertRequest, which
// binds eight values to it. Moving a column here alone would put values into the wrong fields.
const QString kRequestColumns =
    QStringLiteral("id, requester_id, addressee_id, message, status, created_at, updated_at, "
                   "decided_at");

// A request `r` that is decided, or whose requester the addressee has not blocked.
const QString kNotFromBlocked =
    QStringLiteral("(r.status <> 'pending' OR NOT EXISTS (SELECT 1 FROM contact_blacklist b "
                   "WHERE b.owner_id = r.addressee_id AND b.blocked_id = r.requester_id))");

// toString alone would turn NULL into an empty string, which could not be told from stored empty
// text.
std::optional<QString> optionalText(const QVariant& value)
{
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

} // namespace

ContactsStore::ContactsStore(Database& database)
    : m_database(database)
{}

// Looks at the owner's row only. addFriendship writes both directions, so for its pairs the order
// of arguments does not matter.
bool ContactsStore::areFriends(const QString& owner, const QString& other)
{
    return remark(owner, other).has_value();
}

// No value means no friendship, while an empty string means a friend without a remark. areFriends
// depends on that difference.
std::optional<QString> ContactsStore::remark(const QString& owner, const QString& friendId)
{
    QSqlQuery query = m_database.exec(
        QStringLiteral(
            "SELECT remark FROM contact_friendships WHERE owner_id = ? AND friend_id = ?"),
        {owner, friendId});
    if (!query.next()) {
        return std::nullopt;
    }
    return query.value(0).toString();
}

// The query must supply nine columns: kListedColumns as 0 to 6, then the created and updated times
// as 7 and 8.
QList<ContactsStore::ListedUser> ContactsStore::listedUsers(const QString& sql,
                                                            const QVariantList& parameters)
{
    QSqlQuery query = m_database.exec(sql, parameters);
    QList<ListedUser> users;
    while (query.next()) {
        ListedUser user;
        user.id = query.value(0).toString();
        user.displayName = query.value(1).toString();
        user.avatarUrl = query.value(2).toString();
        user.phone = query.value(3).toString();
        user.remark = query.value(4).toString();
        user.isFriend = query.value(5).toBool();
        user.isBlocked = query.value(6).toBool();
        user.createdAt = query.value(7).toString();
        user.updatedAt = query.value(8).toString();
        users.append(user);
    }
    return users;
}

// Sorts by the first non-empty of remark, display name and id, ignoring ASCII case, so a "Zed"
// with the remark "Bob" stands under B. The final u.id gives equal names a fixed order, without
// which pages could repeat or skip a row. The blacklist join is a LEFT JOIN to keep friends who
// are not blocked.
QList<ContactsStore::ListedUser> ContactsStore::friends(const QString& owner, int limit, int offset)
{
    return listedUsers(
        QStringLiteral("SELECT ") + kListedColumns +
            QStringLiteral(
                ", f.created_at, f.updated_at FROM contact_friendships f "
                "JOIN users u ON u.id = f.friend_id "
                "LEFT JOIN contact_blacklist b ON b.owner_id = f.owner_id AND b.blocked_id = u.id "
                "WHERE f.owner_id = ? "
                "ORDER BY CASE WHEN f.remark <> '' THEN f.remark "
                "WHEN u.display_name <> '' THEN u.display_name ELSE u.id END COLLATE NOCASE, u.id "
                "LIMIT ? OFFSET ?"),
        {owner, limit, offset});
}

// Joins users as friends does, so the count matches the rows that paging can reach.
qint64 ContactsStore::friendCount(const QString& owner)
{
    QSqlQuery query = m_database.exec(
        QStringLiteral("SELECT COUNT(*) FROM contact_friendships f JOIN users u ON u.id = "
                       "f.friend_id WHERE f.owner_id = ?"),
        {owner});
    return query.next() ? query.value(0).toLongLong() : 0;
}

// Adds both directions with an empty remark. An existing row is ignored and keeps its remark and
// times, so a half-present pair is completed: if only a to b exists, added is 1 and the result
// true; if both exist, it is 0 and false.
bool ContactsStore::addFriendship(const QString& a, const QString& b, const QString& now)
{
    int added = 0;
    for (const auto& [owner, friendId] : {std::pair{a, b}, std::pair{b, a}}) {
        added += m_database.execWrite(
            QStringLiteral(
                "INSERT OR IGNORE INTO contact_friendships (owner_id, friend_id, remark, "
                "created_at, updated_at) VALUES (?, ?, '', ?, ?)"),
            {owner, friendId, now, now});
    }
    return added > 0;
}

// One statement removes both directions, so no one-way friendship is left. Both remarks go with
// the rows, and a later addFriendship starts with empty ones.
bool ContactsStore::removeFriendship(const QString& a, const QString& b)
{
    return m_database.execWrite(
               QStringLiteral("DELETE FROM contact_friendships WHERE (owner_id = ? AND friend_id = "
                              "?) OR (owner_id = ? AND friend_id = ?)"),
               {a, b, b, a}) > 0;
}

// Changes the owner's row only; the friend's own remark stays. False means there is no such
// friendship, as SQLite also counts a matched row whose remark was already the same.
bool ContactsStore::setRemark(const QString& owner, const QString& friendId, const QString& remark,
                              const QString& now)
{
    return m_database.execWrite(
               QStringLiteral("UPDATE contact_friendships SET remark = ?, "
                              "updated_at = ? WHERE owner_id = ? AND friend_id = ?"),
               {remark, now, owner, friendId}) > 0;
}

// An unset message or decision time is bound as a null QVariant and stored as NULL, which
// optionalText turns back into no value. A second pending request for the same requester and
// addressee breaks the unique index; pendingRequest can tell beforehand.
void ContactsStore::insertRequest(const FriendRequest& request)
{
    m_database.exec(QStringLiteral("INSERT INTO contact_requests (") + kRequestColumns +
                        QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {request.id, request.requesterId, request.addresseeId,
                     request.message ? QVariant(*request.message) : QVariant(), request.status,
                     request.createdAt, request.updatedAt,
                     request.decidedAt ? QVariant(*request.decidedAt) : QVariant()});
}

QList<ContactsStore::FriendRequest> ContactsStore::requests(const QString& sql,
                                                            const QVariantList& parameters)
{
    QSqlQuery query = m_database.exec(sql, parameters);
    QList<FriendRequest> found;
    while (query.next()) {
        FriendRequest request;
        request.id = query.value(0).toString();
        request.requesterId = query.value(1).toString();
        request.addresseeId = query.value(2).toString();
        request.message = optionalText(query.value(3));
        request.status = query.value(4).toString();
        request.createdAt = query.value(5).toString();
        request.updatedAt = query.value(6).toString();
        request.decidedAt = optionalText(query.value(7));
        found.append(request);
    }
    return found;
}

std::optional<ContactsStore::FriendRequest> ContactsStore::request(const QString& id)
{
    const auto found = requests(QStringLiteral("SELECT ") + kRequestColumns +
                                    QStringLiteral(" FROM contact_requests WHERE id = ?"),
                                {id});
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

// The partial unique index allows one match at most, so the first row is the only one. Direction
// counts: a request from b to a is not found when asking for a to b.
std::optional<ContactsStore::FriendRequest> ContactsStore::pendingRequest(const QString& requester,
                                                                          const QString& addressee)
{
    const auto found =
        requests(QStringLiteral("SELECT ") + kRequestColumns +
                     QStringLiteral(" FROM contact_requests WHERE requester_id = ? AND "
                                    "addressee_id = ? AND status = 'pending'"),
                 {requester, addressee});
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

// The status condition makes a decision final: a second call for the same id matches no row and
// returns false, so an accepted request cannot turn into a rejected one. The table accepts only
// the statuses named in its CHECK.
bool ContactsStore::decide(const QString& id, const QString& status, const QString& now)
{
    return m_database.execWrite(
               QStringLiteral("UPDATE contact_requests SET status = ?, updated_at = ?, "
                              "decided_at = ? WHERE id = ? AND status = 'pending'"),
               {status, now, now, id}) > 0;
}

// An empty status selects every status, which is why it is bound twice: once for the '' test and
// once for the comparison. Pending requests from blocked users are only filtered out, so they show
// again after an unblock. The alias r is needed by kNotFromBlocked, and id settles the order of
// equal times.
QList<ContactsStore::FriendRequest>
ContactsStore::incoming(const QString& addressee, const QString& status, int limit, int offset)
{
    return requests(QStringLiteral("SELECT ") + kRequestColumns +
                        QStringLiteral(" FROM contact_requests r WHERE addressee_id = ? AND "
                                       "(? = '' OR status = ?) AND ") +
                        kNotFromBlocked +
                        QStringLiteral(" ORDER BY created_at DESC, id DESC LIMIT ? OFFSET ?"),
                    {addressee, status, status, limit, offset});
}

// Uses the same filter as incoming; a change to one without the other would make the count
// disagree with the list.
qint64 ContactsStore::incomingCount(const QString& addressee, const QString& status)
{
    QSqlQuery query = m_database.exec(
        QStringLiteral("SELECT COUNT(*) FROM contact_requests r WHERE addressee_id = ? AND "
                       "(? = '' OR status = ?) AND ") +
            kNotFromBlocked,
        {addressee, status, status});
    return query.next() ? query.value(0).toLongLong() : 0;
}

// Counts one direction in any status, so rejected requests count too. Times are compared as text,
// so since needs the format of the stored created_at values. A request made exactly at since is
// included.
int ContactsStore::requestsSince(const QString& requester, const QString& addressee,
                                 const QString& since)
{
    QSqlQuery query = m_database.exec(
        QStringLiteral("SELECT COUNT(*) FROM contact_requests WHERE requester_id = ? AND "
                       "addressee_id = ? AND created_at >= ?"),
        {requester, addressee, since});
    return query.next() ? query.value(0).toInt() : 0;
}

// One-way: a block in the other direction does not count.
bool ContactsStore::isBlocked(const QString& owner, const QString& blocked)
{
    return m_database
        .exec(
            QStringLiteral("SELECT 1 FROM contact_blacklist WHERE owner_id = ? AND blocked_id = ?"),
            {owner, blocked})
        .next();
}

// The primary key makes a repeated block a no-op that returns false and keeps the first
// created_at, and so the user's place in the list.
bool ContactsStore::block(const QString& owner, const QString& blocked, const QString& now)
{
    return m_database.execWrite(QStringLiteral("INSERT OR IGNORE INTO contact_blacklist (owner_id, "
                                               "blocked_id, created_at) VALUES (?, ?, ?)"),
                                {owner, blocked, now}) > 0;
}

// The time of the block goes with the row, so a user blocked again later gets a new created_at.
bool ContactsStore::unblock(const QString& owner, const QString& blocked)
{
    return m_database.execWrite(
               QStringLiteral(
                   "DELETE FROM contact_blacklist WHERE owner_id = ? AND blocked_id = ?"),
               {owner, blocked}) > 0;
}

// b.created_at is selected twice because listedUsers reads an updated time at index 8 and
// blacklist rows have none. The friendship join is a LEFT JOIN, so blocked users who are not
// friends are listed too, with an empty remark and isFriend false. u.id orders blocks made at the
// same time.
QList<ContactsStore::ListedUser> ContactsStore::blacklist(const QString& owner, int limit,
                                                          int offset)
{
    return listedUsers(
        QStringLiteral("SELECT ") + kListedColumns +
            QStringLiteral(
                ", b.created_at, b.created_at FROM contact_blacklist b "
                "JOIN users u ON u.id = b.blocked_id "
                "LEFT JOIN contact_friendships f ON f.owner_id = b.owner_id AND "
                "f.friend_id = u.id "
                "WHERE b.owner_id = ? ORDER BY b.created_at DESC, u.id LIMIT ? OFFSET ?"),
        {owner, limit, offset});
}

// Joins users as blacklist does, so the count and the pages agree.
qint64 ContactsStore::blacklistCount(const QString& owner)
{
    QSqlQuery query =
        m_database.exec(QStringLiteral("SELECT COUNT(*) FROM contact_blacklist b JOIN users u ON "
                                       "u.id = b.blocked_id WHERE b.owner_id = ?"),
                        {owner});
    return query.next() ? query.value(0).toLongLong() : 0;
}

} // namespace localserver
