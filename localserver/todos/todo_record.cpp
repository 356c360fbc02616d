/*
 * Builds the JSON form of a to-do, leaving out members that do not apply instead of sending them
 * as null. The conversation id is not part of it, so a receiver must learn it from elsewhere.
 */
#include "localserver/todos/todo_record.h"

namespace localserver {

QJsonObject TodoRecord::toJson() const
{
    QJsonObject json{{QStringLiteral("id"), id},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("creator_user_id"), creatorUserId},
                     {QStringLiteral("creator_name"), creatorName},
                     {QStringLiteral("created_at"), createdAt},
                     {QStringLiteral("is_completed"), isCompleted}};
    // The flag alone decides: completion texts in an open record are not sent.
    if (isCompleted) {
        json.insert(QStringLiteral("completed_at"), completedAt);
        json.insert(QStringLiteral("completed_by_user_id"), completedByUserId);
        json.insert(QStringLiteral("completed_by_name"), completedByName);
    }
    if (sourceMessageId) {
        json.insert(QStringLiteral("source_message_id"), *sourceMessageId);
    }
    if (sourceMessageSeq) {
        json.insert(QStringLiteral("source_message_seq"), *sourceMessageSeq);
    }
    return json;
}

} // namespace localserver
