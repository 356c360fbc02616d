#pragma once

#include <QString>

#include <optional>

// The file behind an image or file favourite: the file fields of a chat file message, its upload
// time excepted.
struct FavoriteFilePayload {
    QString fileId;
    QString fileName;
    QString contentType;
    qint64 sizeBytes = 0;
    QString checksum;
    QString conversationId;
    std::optional<QString> publicUrl;

    friend bool operator==(const FavoriteFilePayload&, const FavoriteFilePayload&) = default;
};
