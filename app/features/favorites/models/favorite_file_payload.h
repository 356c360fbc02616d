#pragma once

#include <QJsonObject>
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

    // Missing and null members take their defaults; "size_bytes" may be any number (truncated).
    // A member of another JSON type throws JsonDecodeError.
    static FavoriteFilePayload fromJson(const QJsonObject& json);
    // Every member but "public_url", which only when it is set and not empty.
    QJsonObject toJson() const;

    friend bool operator==(const FavoriteFilePayload&, const FavoriteFilePayload&) = default;
};
