/*
 * Reads and writes the file part of a favourite. Reading turns missing texts into empty ones and a
 * missing size into 0, and writing sends those members even when they are empty or 0.
 */
#include "features/favorites/models/favorite_file_payload.h"

#include "core/network/json_fields.h"
#include "core/network/json_integer.h"

FavoriteFilePayload FavoriteFilePayload::fromJson(const QJsonObject& json)
{
    using json_fields::optionalString;
    FavoriteFilePayload file;
    file.fileId = optionalString(json, u"file_id").value_or(QString());
    file.fileName = optionalString(json, u"file_name").value_or(QString());
    file.contentType = optionalString(json, u"content_type").value_or(QString());
    file.sizeBytes = optionalJsonInteger(json, u"size_bytes").value_or(0);
    file.checksum = optionalString(json, u"checksum").value_or(QString());
    file.conversationId = optionalString(json, u"conversation_id").value_or(QString());
    // Kept optional, so no URL and an empty URL stay different values in memory.
    file.publicUrl = optionalString(json, u"public_url");
    return file;
}

QJsonObject FavoriteFilePayload::toJson() const
{
    QJsonObject json{{QStringLiteral("file_id"), fileId},
                     {QStringLiteral("file_name"), fileName},
                     {QStringLiteral("content_type"), contentType},
                     {QStringLiteral("size_bytes"), sizeBytes},
                     {QStringLiteral("checksum"), checksum},
                     {QStringLiteral("conversation_id"), conversationId}};
    // An empty URL is dropped like an unset one, so it reads back as unset and the two payloads
    // compare unequal.
    if (publicUrl && !publicUrl->isEmpty()) {
        json.insert(QStringLiteral("public_url"), *publicUrl);
    }
    return json;
}
