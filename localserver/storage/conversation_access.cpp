#include "localserver/storage/conversation_access.h"

#include "localserver/core/database.h"
#include "localserver/http/api_error.h"
#include "localserver/storage/file_record.h"

#include <QSet>
#include <QSqlQuery>

namespace localserver {

namespace {

const QString kDirect = QStringLiteral("c2c_");
const QString kGroup = QStringLiteral("group_");

ApiError invalidConversation()
{
    return ApiError(400, QStringLiteral("INVALID_CONVERSATION"),
                    QStringLiteral("no such conversation"));
}

} // namespace

ConversationAccess::ConversationAccess(Database& database,
                                       std::function<bool(const QString&)> userExists)
    : m_database(database)
    , m_userExists(std::move(userExists))
{}

bool ConversationAccess::isGroupMember(const QString& groupId, const QString& userId)
{
    // A removed member keeps the row with a removal mark.
    return m_database
        .exec(QStringLiteral("SELECT 1 FROM im_group_members WHERE group_id = ? AND user_id = ? "
                             "AND removal_seq IS NULL"),
              {groupId, userId})
        .next();
}

void ConversationAccess::requireUsable(const QString& conversationId, const QString& userId)
{
    if (conversationId == QLatin1String(kProfileConversation))
        return;
    if (conversationId.startsWith(kDirect)) {
        const QString peer = conversationId.mid(kDirect.size());
        if (peer.isEmpty() || !m_userExists(peer))
            throw invalidConversation();
        return;
    }
    if (conversationId.startsWith(kGroup)) {
        const QString groupId = conversationId.mid(kGroup.size());
        if (groupId.isEmpty() ||
            !m_database
                 .exec(QStringLiteral("SELECT 1 FROM im_groups WHERE group_id = ?"), {groupId})
                 .next())
            throw invalidConversation();
        if (!isGroupMember(groupId, userId))
            throw ApiError::forbidden(QStringLiteral("not a member of this group"));
        return;
    }
    throw invalidConversation();
}

QStringList ConversationAccess::sendersToUser(const QString& fileId, const QString& userId)
{
    // File ids are the server's own ([A-Za-z0-9_-]), so they cannot break out of a JSON text and
    // are found as they are.
    QSqlQuery query = m_database.exec(
        QStringLiteral("SELECT DISTINCT sender FROM im_messages WHERE instr(record_json, ?) > 0 "
                       "AND sender <> ? AND ((group_id = '' AND receiver = ?) OR "
                       "(group_id <> '' AND group_id IN (SELECT group_id FROM im_group_members "
                       "WHERE user_id = ? AND removal_seq IS NULL))) LIMIT ?"),
        {fileId, userId, userId, userId, kMaxHandOver});
    QStringList senders;
    while (query.next())
        senders.append(query.value(0).toString());
    return senders;
}

bool ConversationAccess::isParty(const FileRecord& file, const QString& userId)
{
    const QString& conversationId = file.conversationId;
    if (conversationId == QLatin1String(kProfileConversation) || file.uploader == userId)
        return true;
    if (conversationId.startsWith(kDirect) && conversationId.mid(kDirect.size()) == userId)
        return true;
    return conversationId.startsWith(kGroup) &&
           isGroupMember(conversationId.mid(kGroup.size()), userId);
}

bool ConversationAccess::mayDownload(const FileRecord& file, const QString& userId)
{
    if (isParty(file, userId))
        return true;
    // Whoever was handed the file by someone who may read it (a forward, a forward of a forward)
    // may read it too. Naming a file id in a message grants nothing by itself: the chain must
    // start at a party of the file's conversation. Each user is asked once, and only so many.
    QSet<QString> asked{userId};
    QStringList waiting{userId};
    while (!waiting.isEmpty() && asked.size() <= kMaxHandOver) {
        const QString receiver = waiting.takeFirst();
        for (const QString& sender : sendersToUser(file.id, receiver)) {
            if (asked.contains(sender))
                continue;
            if (isParty(file, sender))
                return true;
            asked.insert(sender);
            waiting.append(sender);
        }
    }
    return false;
}

} // namespace localserver
