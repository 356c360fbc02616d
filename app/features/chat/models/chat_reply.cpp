#include "features/chat/models/chat_reply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

const QString kReplyKey = QStringLiteral("tolvane_reply");

} // namespace

QString ChatReply::encode() const
{
    const QJsonObject reply{{QStringLiteral("version"), 1},
                            {QStringLiteral("message_id"), messageId},
                            {QStringLiteral("conversation_id"), conversationId},
                            {QStringLiteral("sender_name"), senderName},
                            {QStringLiteral("preview"), preview}};
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{kReplyKey, reply}}).toJson(QJsonDocument::Compact));
}

std::optional<ChatReply> ChatReply::decode(const std::optional<QString>& cloudData)
{
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(cloudData.value_or(QString()).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonValue replyValue = document.object().value(kReplyKey);
    if (!replyValue.isObject()) {
        return std::nullopt;
    }
    const QJsonObject reply = replyValue.toObject();
    const QJsonValue version = reply.value(QStringLiteral("version"));
    const QJsonValue messageId = reply.value(QStringLiteral("message_id"));
    const QJsonValue conversationId = reply.value(QStringLiteral("conversation_id"));
    const QJsonValue senderName = reply.value(QStringLiteral("sender_name"));
    const QJsonValue preview = reply.value(QStringLiteral("preview"));
    if (!version.isDouble() || version.toDouble() != 1.0 || !messageId.isString() ||
        messageId.toString().isEmpty() || !conversationId.isString() || !senderName.isString() ||
        !preview.isString()) {
        return std::nullopt;
    }
    return ChatReply{messageId.toString(), conversationId.toString(), senderName.toString(),
                     preview.toString()};
}
