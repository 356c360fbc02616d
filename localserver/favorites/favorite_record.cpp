/*
 * Turns a favourite into the two forms derived from it: the folded text that searches run on and
 * the JSON object sent to the client.
 */
#include "localserver/favorites/favorite_record.h"

namespace localserver {

// The line breaks keep neighbouring parts from running together: with content "ab" and file name
// "cd", a search for "bc" finds nothing. The result is stored with the row, so a change to one of
// these parts must store it anew.
QString FavoriteRecord::searchText() const
{
    const QString fileName = file ? file->value(QStringLiteral("file_name")).toString() : QString();
    const QString text = content + u'\n' + fileName + u'\n' +
                         sender.value(QStringLiteral("nickname")).toString() + u'\n' +
                         source.value(QStringLiteral("title")).toString();
    return text.toCaseFolded();
}

// The owner and the position are not part of the item.
QJsonObject FavoriteRecord::toJson() const
{
    QJsonObject json{{QStringLiteral("id"), id},
                     {QStringLiteral("message_type"), messageType},
                     {QStringLiteral("content"), content},
                     {QStringLiteral("sender"), sender},
                     {QStringLiteral("source"), source},
                     {QStringLiteral("created_at"), createdAt},
                     {QStringLiteral("message_id"),
                      messageId ? QJsonValue(*messageId) : QJsonValue(QJsonValue::Null)}};
    if (file) {
        json.insert(QStringLiteral("file"), *file);
    }
    if (messageAt) {
        json.insert(QStringLiteral("message_at"), *messageAt);
    }
    return json;
}

} // namespace localserver
