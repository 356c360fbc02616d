/*
 * Writes the quoted message into a reply's cloud data and reads it back. quoting() builds the
 * value with its texts cut to length, encode() wraps it under one key, and decode() checks the
 * type of each member before it returns a value. The member names and the version number must stay
 * the same in encode() and decode(), or replies already sent stop being recognised.
 */
#include "features/chat/models/chat_reply.h"

#include "features/chat/utils/code_point_text.h"
#include "features/chat/utils/ordered_json_object.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kReplyKey = QStringLiteral("tolvane_reply");

} // namespace

ChatReply ChatReply::quoting(const QString& messageId, const QString& conversationId,
                             const QString& senderName, const QString& preview)
{
    // The limits of 80 and 240 code points are applied only here; encode() and decode() pass the
    // texts on at whatever length they have.
    return {messageId, conversationId,
            code_point_text::truncate(senderName, maxSenderNameCodePoints),
            code_point_text::truncate(preview, maxPreviewCodePoints)};
}

QString ChatReply::encode() const
{
    OrderedJsonObject reply;
    reply.append(QStringLiteral("version"), 1)
        .append(QStringLiteral("message_id"), messageId)
        .append(QStringLiteral("conversation_id"), conversationId)
        .append(QStringLiteral("sender_name"), senderName)
        .append(QStringLiteral("preview"), preview);
    return OrderedJsonObject().append(kReplyKey, reply).toJsonString();
}

std::optional<ChatReply> ChatReply::decode(const std::optional<QString>& cloudCustomData)
{
    // Absent cloud data becomes an empty text, which does not parse, so it leaves through the same
    // check as broken JSON.
    const QJsonDocument document =
        QJsonDocument::fromJson(cloudCustomData.value_or(QString()).toUtf8());
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonValue value = document.object().value(kReplyKey);
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject reply = value.toObject();
    const QJsonValue version = reply.value(QStringLiteral("version"));
    // QJsonValue gives numbers as doubles, so 1 and 1.0 both pass, while 2 or the text "1" gives
    // none.
    if (!version.isDouble() || version.toDouble() != 1.0) {
        return std::nullopt;
    }
    const QJsonValue messageId = reply.value(QStringLiteral("message_id"));
    const QJsonValue conversationId = reply.value(QStringLiteral("conversation_id"));
    const QJsonValue senderName = reply.value(QStringLiteral("sender_name"));
    const QJsonValue preview = reply.value(QStringLiteral("preview"));
    // Only the message id must be non-empty; the other three may be empty but must be present as
    // texts.
    if (!messageId.isString() || messageId.toString().isEmpty() || !conversationId.isString() ||
        !senderName.isString() || !preview.isString()) {
        return std::nullopt;
    }
    return ChatReply{messageId.toString(), conversationId.toString(), senderName.toString(),
                     preview.toString()};
}
