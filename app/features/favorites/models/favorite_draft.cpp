/*
 * Builds the body of a new favourite in two steps. A builder fills a default draft from a note's
 * text or from an IM message, and toJson writes it out. Whatever a builder could not fill stays
 * empty or unset, and toJson leaves those members out instead of sending blanks.
 */
#include "features/favorites/models/favorite_draft.h"

#include "core/network/iso_date_time.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/utils/chat_file_rules.h"
#include "im/message_record.h"

FavoriteDraft FavoriteDraft::note(const QString& text, const QString& noteKey)
{
    FavoriteDraft draft;
    draft.messageId = noteKey;
    draft.messageType = FavoriteMessageType::note;
    draft.content = text.trimmed();
    return draft;
}

FavoriteDraft FavoriteDraft::fromMessage(const im::MessageRecord& message,
                                         const std::optional<QString>& senderAvatarUrl,
                                         const QString& senderName, const QString& conversationId,
                                         const QString& conversationTitle)
{
    FavoriteDraft draft;
    // The file payload is tried before the text element, so a file message never ends up as a text
    // favourite. A message with neither keeps the default kind, text, and empty content.
    if (const std::optional<ChatFileMessagePayload> payload = parseChatFileMessage(message)) {
        draft.messageType = isImageChatFile(payload->contentType, payload->fileName)
                                ? FavoriteMessageType::image
                                : FavoriteMessageType::file;
        // Filled by position: the order must follow the members of FavoriteFilePayload, and two
        // swapped strings would still compile.
        draft.file = FavoriteFilePayload{
            payload->fileId,   payload->fileName,       payload->contentType, payload->sizeBytes,
            payload->checksum, payload->conversationId, payload->publicUrl};
    } else if (const im::TextElem* text = message.elem<im::TextElem>()) {
        draft.content = text->text.trimmed();
    }
    draft.messageId = message.msgID.trimmed();
    draft.sender = FavoriteSender{message.sender.trimmed(), senderName, senderAvatarUrl};
    draft.source = FavoriteSource{conversationId, conversationTitle};
    // A time past the year 9999 is no time (and would overflow in milliseconds).
    constexpr qint64 kLastSecond = 253402300799;
    // Seconds become milliseconds here: 1700000000 gives 1700000000000. Zero or a negative time
    // leaves messageAt unset.
    if (message.timestamp > 0 && message.timestamp <= kLastSecond) {
        draft.messageAt = QDateTime::fromMSecsSinceEpoch(message.timestamp * 1000);
    }
    return draft;
}

QJsonObject FavoriteDraft::toJson() const
{
    QJsonObject json;
    if (!messageId.isEmpty()) {
        json.insert(QStringLiteral("message_id"), messageId);
    }
    json.insert(QStringLiteral("message_type"), favoriteMessageTypeName(messageType));
    if (!content.isEmpty()) {
        json.insert(QStringLiteral("content"), content);
    }
    if (file) {
        json.insert(QStringLiteral("file"), file->toJson());
    }
    // A sender with only an avatar counts as empty and is left out.
    if (!sender.isEmpty()) {
        json.insert(QStringLiteral("sender"), sender.toJson());
    }
    if (!source.isEmpty()) {
        json.insert(QStringLiteral("source"), source.toJson());
    }
    if (messageAt && messageAt->isValid()) {
        // The formatter is handed microseconds, hence the factor 1000 on the milliseconds.
        json.insert(QStringLiteral("message_at"),
                    iso_date_time::formatUtc(messageAt->toMSecsSinceEpoch() * 1000));
    }
    return json;
}
