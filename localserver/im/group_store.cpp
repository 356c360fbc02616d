/*
 * Reads and writes group rows and membership rows with bound SQL statements. Lookups of a whole
 * group go through a cache, which insert and update empty before they write; membership rows are
 * read from the table on each call. Nothing here deletes a membership: setRemoval fills
 * removal_seq, a NULL there means the user is a current member, and addMember sets it back to NULL
 * when someone returns.
 */
#include "localserver/im/group_store.h"

#include "localserver/im/im_sql.h"

namespace localserver::im {

namespace {

// The order is a contract: group() reads these columns by position and insert() binds its values
// in the same sequence, so a new or moved column has to be changed in all three places.
const QString kGroupColumns = QStringLiteral(
    "group_id, group_type, name, face_url, introduction, notification, add_option, owner, "
    "created_at, stream_id");
// readMember relies on these positions. The last two columns stay at the end because addMember
// fills them in SQL instead of binding them from the row.
const QString kMemberColumns = QStringLiteral(
    "group_id, user_id, role, name_card, join_seq, join_time, join_order, removal_seq");

MemberRow readMember(const ImSql::Row& query)
{
    MemberRow member;
    member.groupId = query.value(0).toString();
    member.userId = query.value(1).toString();
    member.role = query.value(2).toInt();
    member.nameCard = query.value(3).toString();
    member.joinSeq = query.value(4).toLongLong();
    member.joinTime = query.value(5).toLongLong();
    member.joinOrder = query.value(6).toLongLong();
    // A NULL converted with toLongLong would become 0 and look like a removal at sequence 0, so
    // the field is left unset for current members.
    if (!query.value(7).isNull()) {
        member.removalSeq = query.value(7).toLongLong();
    }
    return member;
}

} // namespace

GroupStore::GroupStore(ImSql& sql)
    : m_sql(sql)
    , m_groups(sql.database())
{}

// Asks the table directly, past the group cache. Only the presence of a row matters, which is why
// the query selects a constant.
bool GroupStore::exists(const QString& groupId)
{
    return m_sql.scalar(QStringLiteral("SELECT 1 FROM im_groups WHERE group_id = ?"), {groupId})
        .isValid();
}

std::optional<GroupRow> GroupStore::group(const QString& groupId)
{
    // Two levels of optional meet here: the outer one says whether this id was looked up before,
    // the inner one whether the group exists. A miss is kept as well, so repeated lookups of an
    // unknown id don't query again.
    if (auto kept = m_groups.find(groupId)) {
        return *kept;
    }
    std::optional<GroupRow> found;
    m_sql.each(QStringLiteral("SELECT ") + kGroupColumns +
                   QStringLiteral(" FROM im_groups WHERE group_id = ?"),
               {groupId}, [&](const ImSql::Row& query) {
                   GroupRow group;
                   group.groupId = query.value(0).toString();
                   group.groupType = query.value(1).toString();
                   group.name = query.value(2).toString();
                   group.faceUrl = query.value(3).toString();
                   group.introduction = query.value(4).toString();
                   group.notification = query.value(5).toString();
                   group.addOption = query.value(6).toInt();
                   group.owner = query.value(7).toString();
                   group.createdAt = query.value(8).toLongLong();
                   group.streamId = query.value(9).toLongLong();
                   found = group;
               });
    return m_groups.keep(groupId, found);
}

void GroupStore::insert(const GroupRow& group)
{
    // The whole cache goes, since a remembered "no such group" for this id would otherwise hide
    // the new row.
    m_groups.clear();
    m_sql.write(QStringLiteral("INSERT INTO im_groups (") + kGroupColumns +
                    QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {group.groupId, group.groupType, ImSql::text(group.name),
                 ImSql::text(group.faceUrl), ImSql::text(group.introduction),
                 ImSql::text(group.notification), group.addOption, group.owner, group.createdAt,
                 group.streamId});
}

// Saves just the four editable texts. Changes made to the type, add option, owner, creation time
// or stream id of the passed row are not written.
void GroupStore::update(const GroupRow& group)
{
    m_groups.clear();
    m_sql.write(QStringLiteral("UPDATE im_groups SET name = ?, face_url = ?, introduction = ?, "
                               "notification = ? WHERE group_id = ?"),
                {ImSql::text(group.name), ImSql::text(group.faceUrl),
                 ImSql::text(group.introduction), ImSql::text(group.notification), group.groupId});
}

// Finds removed members too, so a caller that needs a current one must look at removalSeq.
std::optional<MemberRow> GroupStore::member(const QString& groupId, const QString& userId)
{
    std::optional<MemberRow> found;
    m_sql.each(QStringLiteral("SELECT ") + kMemberColumns +
                   QStringLiteral(" FROM im_group_members WHERE group_id = ? AND user_id = ?"),
               {groupId, userId}, [&](const ImSql::Row& query) { found = readMember(query); });
    return found;
}

QList<MemberRow> GroupStore::currentMembers(const QString& groupId)
{
    QList<MemberRow> members;
    // The comparison yields 1 or 0, so role 400 sorts first and other roles don't affect the
    // order. Roles 200, 300 and 400 with join orders 1, 2 and 3 come out as 400, 200, 300.
    m_sql.each(QStringLiteral("SELECT ") + kMemberColumns +
                   QStringLiteral(" FROM im_group_members WHERE group_id = ? AND removal_seq IS "
                                  "NULL ORDER BY role = 400 DESC, join_order"),
               {groupId}, [&](const ImSql::Row& query) { members.append(readMember(query)); });
    return members;
}

// The query has no ORDER BY, so callers can't rely on the sequence of the rows.
QList<MemberRow> GroupStore::allMembers(const QString& groupId)
{
    QList<MemberRow> members;
    m_sql.each(QStringLiteral("SELECT ") + kMemberColumns +
                   QStringLiteral(" FROM im_group_members WHERE group_id = ?"),
               {groupId}, [&](const ImSql::Row& query) { members.append(readMember(query)); });
    return members;
}

int GroupStore::currentMemberCount(const QString& groupId)
{
    return m_sql
        .scalar(QStringLiteral("SELECT COUNT(*) FROM im_group_members WHERE group_id = ? AND "
                               "removal_seq IS NULL"),
                {groupId})
        .toInt();
}

void GroupStore::addMember(const MemberRow& member)
{
    // The next join order is the group's highest plus one, counting removed members, or 1 for an
    // empty group. If orders 1 to 3 exist and the member with 2 returns, that member gets 4. The
    // joinOrder and removalSeq of the passed row are ignored. On a conflict name_card is not among
    // the updated columns, so a returning member keeps the old card.
    m_sql.write(QStringLiteral("INSERT INTO im_group_members (") + kMemberColumns +
                    QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, (SELECT COALESCE(MAX(join_order), "
                                   "0) + 1 FROM im_group_members WHERE group_id = ?), NULL) ON "
                                   "CONFLICT (group_id, user_id) DO UPDATE SET role = "
                                   "excluded.role, join_seq = excluded.join_seq, join_time = "
                                   "excluded.join_time, join_order = excluded.join_order, "
                                   "removal_seq = NULL"),
                {member.groupId, member.userId, member.role, ImSql::text(member.nameCard),
                 member.joinSeq, member.joinTime, member.groupId});
}

// Marks the row and keeps it, so the join data survives. A second call overwrites the earlier
// removal sequence.
void GroupStore::setRemoval(const QString& groupId, const QString& userId, qint64 removalSeq)
{
    m_sql.write(QStringLiteral("UPDATE im_group_members SET removal_seq = ? WHERE group_id = ? AND "
                               "user_id = ?"),
                {removalSeq, groupId, userId});
}

void GroupStore::setNameCard(const QString& groupId, const QString& userId, const QString& nameCard)
{
    m_sql.write(QStringLiteral("UPDATE im_group_members SET name_card = ? WHERE group_id = ? AND "
                               "user_id = ?"),
                {ImSql::text(nameCard), groupId, userId});
}

QList<MemberRow> GroupStore::membershipsOf(const QString& userId)
{
    QList<MemberRow> members;
    m_sql.each(QStringLiteral("SELECT ") + kMemberColumns +
                   QStringLiteral(" FROM im_group_members WHERE user_id = ?"),
               {userId}, [&](const ImSql::Row& query) { members.append(readMember(query)); });
    return members;
}

} // namespace localserver::im
