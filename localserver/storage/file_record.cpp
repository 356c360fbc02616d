/*
 * Turns a file record into the JSON object the API answers; the uploader and the object key stay
 * out of it.
 */
#include "localserver/storage/file_record.h"

namespace localserver {

QJsonObject FileRecord::toJson(const QString& publicUrl) const
{
    QJsonObject json{{QStringLiteral("id"), id},
                     {QStringLiteral("conversation_id"), conversationId},
                     {QStringLiteral("file_name"), fileName},
                     {QStringLiteral("content_type"), contentType},
                     {QStringLiteral("size_bytes"), sizeBytes},
                     {QStringLiteral("checksum"), checksum},
                     {QStringLiteral("status"), status}};
    // An empty URL leaves the field out instead of sending an empty string.
    if (!publicUrl.isEmpty())
        json.insert(QStringLiteral("public_url"), publicUrl);
    return json;
}

} // namespace localserver
