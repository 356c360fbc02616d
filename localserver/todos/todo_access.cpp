/*
 * Turns a conversation id into its group id for a present member and throws for everyone else. The
 * checks go from the form of the id to the group and then to the membership, so the error names
 * the first one that failed.
 */
#include "localserver/todos/todo_access.h"

#include "localserver/core/database.h"
#include "localserver/http/api_error.h"

namespace localserver {

namespace {

const QString kGroup = QStringLiteral("group_");

} // namespace

TodoAccess::TodoAccess(Database& database)
    : m_database(database)
{}

QString TodoAccess::requireMember(const QString& conversationId, const QString& userId)
{
    if (!conversationId.startsWith(kGroup)) {
        throw ApiError(400, QStringLiteral("NOT_GROUP_CONVERSATION"),
                       QStringLiteral("to-dos belong to group conversations"));
    }
    // "group_42" gives "42", the key of both tables. A bare "group_" leaves nothing and counts as
    // an unknown group.
    const QString groupId = conversationId.mid(kGroup.size());
    if (groupId.isEmpty() ||
        !m_database.exec(QStringLiteral("SELECT 1 FROM im_groups WHERE group_id = ?"), {groupId})
             .next()) {
        throw ApiError::notFound(QStringLiteral("CONVERSATION_NOT_FOUND"),
                                 QStringLiteral("no such group"));
    }
    // A removed member keeps the row with a removal mark.
    if (!m_database
             .exec(QStringLiteral("SELECT 1 FROM im_group_members WHERE group_id = ? AND "
                                  "user_id = ? AND removal_seq IS NULL"),
                   {groupId, userId})
             .next()) {
        throw ApiError::forbidden(QStringLiteral("not a member of this group"));
    }
    return groupId;
}

} // namespace localserver
