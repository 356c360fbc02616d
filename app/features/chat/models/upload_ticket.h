#pragma once

#include "features/chat/models/cos_upload_config.h"
#include "features/chat/models/uploaded_file_record.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The backend's answer to an upload request: the file record and how to send the bytes (a
// presigned request, or object storage with temporary credentials), or that they are stored
// already.
struct UploadTicket {
    UploadedFileRecord file;
    QString url;
    QString method = QStringLiteral("PUT");
    QList<QPair<QString, QString>> headers;
    std::optional<CosUploadConfig> cos;
    bool skipUpload = false;

    // Throws JsonDecodeError when "file" or "upload_url" is not an object or a member has the
    // wrong type. A "cos" object that is not valid counts as none.
    static UploadTicket fromJson(const QJsonObject& json);
};
