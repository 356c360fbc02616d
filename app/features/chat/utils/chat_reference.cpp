/*
 * Orders the two ids before joining them: "bob" with "amy" and "amy" with "bob" both give
 * "c2c:amy:bob".
 */
#include "features/chat/utils/chat_reference.h"

QString c2cChatReference(const QString& userId, const QString& otherUserId)
{
    const bool inOrder = QString::compare(userId, otherUserId, Qt::CaseSensitive) <= 0;
    const QString& first = inOrder ? userId : otherUserId;
    const QString& second = inOrder ? otherUserId : userId;
    return QStringLiteral("c2c:") + first + u':' + second;
}
