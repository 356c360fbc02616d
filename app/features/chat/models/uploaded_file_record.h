#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The backend's record of a stored file.
struct UploadedFileRecord {
    QString id;
    QString fileName;
    QString contentType;
    qint64 sizeBytes = 0;
    std::optional<QString> publicUrl;

    // Members of the wrong JSON type throw JsonDecodeError; "conversation_id", "checksum" and
    // "status" are checked the same way and not kept.
    static UploadedFileRecord fromJson(const QJsonObject& json);
};
