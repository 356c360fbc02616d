#pragma once

#include "features/chat/models/uploaded_file_record.h"

#include <QJsonObject>
#include <QString>

// Where to fetch a stored file: always with a plain GET.
struct DownloadTicket {
    UploadedFileRecord file;
    QString url;

    // Throws JsonDecodeError when "file" or "download_url" is not an object, or
    // "download_url" → "method" is not a text.
    static DownloadTicket fromJson(const QJsonObject& json);
};
