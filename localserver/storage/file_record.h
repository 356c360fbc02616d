#pragma once

#include <QJsonObject>
#include <QString>

namespace localserver {

// One file a client announced with an upload ticket.
struct FileRecord {
    QString id;
    QString uploader;
    QString conversationId;
    QString fileName;
    QString contentType;
    qint64 sizeBytes = 0;
    QString checksum;
    QString objectKey;
    QString status; // "pending" until completed, then "uploaded"

    // The record as the API answers it; `publicUrl` only once uploaded.
    QJsonObject toJson(const QString& publicUrl) const;
};

} // namespace localserver
