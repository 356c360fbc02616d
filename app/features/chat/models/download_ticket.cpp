/*
 * Reads a download ticket from two required objects, the file's record and the place to fetch it
 * from; a missing url becomes an empty text.
 */
#include "features/chat/models/download_ticket.h"

#include "core/network/json_decode_error.h"
#include "core/network/json_fields.h"

DownloadTicket DownloadTicket::fromJson(const QJsonObject& json)
{
    const std::optional<QJsonObject> file = json_fields::optionalObject(json, u"file");
    const std::optional<QJsonObject> download = json_fields::optionalObject(json, u"download_url");
    if (!file || !download)
        throw JsonDecodeError("file and download_url must be objects");
    // The result is dropped: the call is made only so that a method of the wrong type throws.
    json_fields::optionalString(*download, u"method");
    DownloadTicket ticket;
    ticket.file = UploadedFileRecord::fromJson(*file);
    ticket.url = json_fields::optionalString(*download, u"url").value_or(QString());
    return ticket;
}
