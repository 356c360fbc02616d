/*
 * Turns a stored file's description into custom message data and reads it back. The object and
 * text writers share one ordered member list; the reader checks the message kind, decodes with
 * defaults and then applies the acceptance rule. Upload times are held in milliseconds but pass
 * through the ISO helpers in microseconds, so both directions convert by 1000.
 */
#include "features/chat/models/chat_file_message_payload.h"

#include "core/network/iso_date_time.h"
#include "core/network/json_decode_error.h"
#include "core/network/json_fields.h"
#include "core/network/json_integer.h"
#include "features/chat/utils/custom_message_json.h"
#include "features/chat/utils/ordered_json_object.h"

namespace {

// `now` is passed in rather than read from the clock, so one decode with a given `now` always has
// the same result.
QDateTime parseUploadedAt(const std::optional<QString>& text, const QDateTime& now)
{
    if (!text) {
        return now;
    }
    const std::optional<qint64> micros = iso_date_time::parseMicros(*text);
    if (!micros) {
        return now;
    }
    // Integer division drops what is finer than a millisecond: 1500999 microseconds become 1500
    // ms.
    return QDateTime::fromMSecsSinceEpoch(*micros / 1000, Qt::UTC);
}

OrderedJsonObject orderedJson(const ChatFileMessagePayload& payload)
{
    OrderedJsonObject json;
    // The time is scaled back up for formatUtc, so 1500 ms go out as 1500000 microseconds; digits
    // dropped on reading do not return.
    json.append(QStringLiteral("biz"), ChatFileMessagePayload::biz)
        .append(QStringLiteral("version"), 1)
        .append(QStringLiteral("file_id"), payload.fileId)
        .append(QStringLiteral("file_name"), payload.fileName)
        .append(QStringLiteral("content_type"), payload.contentType)
        .append(QStringLiteral("size_bytes"), payload.sizeBytes)
        .append(QStringLiteral("checksum"), payload.checksum)
        .append(QStringLiteral("conversation_id"), payload.conversationId)
        .append(QStringLiteral("uploaded_at"),
                iso_date_time::formatUtc(payload.uploadedAt.toMSecsSinceEpoch() * 1000));
    if (payload.publicUrl && !payload.publicUrl->isEmpty()) {
        json.append(QStringLiteral("public_url"), *payload.publicUrl);
    }
    return json;
}

} // namespace

std::optional<ChatFileMessagePayload> ChatFileMessagePayload::fromJson(const QJsonObject& json,
                                                                       const QDateTime& now)
{
    using json_fields::optionalString;
    try {
        ChatFileMessagePayload payload;
        payload.fileId = optionalString(json, u"file_id").value_or(QString());
        payload.fileName = optionalString(json, u"file_name").value_or(QString());
        payload.contentType = optionalString(json, u"content_type").value_or(QString());
        // A missing size reads as 0, which the message parser accepts, so 0 can also mean that the
        // size is unknown.
        payload.sizeBytes = optionalJsonInteger(json, u"size_bytes").value_or(0);
        payload.checksum = optionalString(json, u"checksum").value_or(QString());
        payload.conversationId = optionalString(json, u"conversation_id").value_or(QString());
        payload.uploadedAt = parseUploadedAt(optionalString(json, u"uploaded_at"), now);
        payload.publicUrl = optionalString(json, u"public_url");
        return payload;
    } catch (const JsonDecodeError&) {
        return std::nullopt;
    }
}

QJsonObject ChatFileMessagePayload::toJson() const
{
    return orderedJson(*this).toJsonObject();
}

QString ChatFileMessagePayload::toJsonString() const
{
    return orderedJson(*this).toJsonString();
}

std::optional<ChatFileMessagePayload> parseChatFileMessage(const im::MessageRecord& message,
                                                           const QDateTime& now)
{
    const auto json = custom_message_json::objectOfKind(message, ChatFileMessagePayload::biz);
    if (!json) {
        return std::nullopt;
    }
    auto payload = ChatFileMessagePayload::fromJson(*json, now);
    // These three are the required members. Content type, checksum and size may hold their
    // defaults, so code that uses them must cope with empty text or 0.
    if (!payload || payload->fileId.isEmpty() || payload->fileName.isEmpty() ||
        payload->conversationId.isEmpty()) {
        return std::nullopt;
    }
    return payload;
}

bool isChatFileMessage(const im::MessageRecord& message)
{
    // The default clock cannot change the answer: it only fills uploadedAt, which the acceptance
    // rule does not look at.
    return parseChatFileMessage(message).has_value();
}
