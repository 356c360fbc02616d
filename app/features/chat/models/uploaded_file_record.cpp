/*
 * Reads a stored file's record. No member is required: absent texts become empty and an absent
 * size becomes 0.
 */
#include "features/chat/models/uploaded_file_record.h"

#include "core/network/json_fields.h"
#include "core/network/json_integer.h"

UploadedFileRecord UploadedFileRecord::fromJson(const QJsonObject& json)
{
    // These three are checked for type and then dropped, so a wrong type still fails the record.
    json_fields::optionalString(json, u"conversation_id");
    json_fields::optionalString(json, u"checksum");
    json_fields::optionalString(json, u"status");
    UploadedFileRecord record;
    record.id = json_fields::optionalString(json, u"id").value_or(QString());
    record.fileName = json_fields::optionalString(json, u"file_name").value_or(QString());
    record.contentType = json_fields::optionalString(json, u"content_type").value_or(QString());
    record.sizeBytes = optionalJsonInteger(json, u"size_bytes").value_or(0);
    // Kept optional, so a missing URL can be told from an empty one.
    record.publicUrl = json_fields::optionalString(json, u"public_url");
    return record;
}
