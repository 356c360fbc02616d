#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The object-storage part of an upload ticket: where to put the file and the temporary
// credentials to do it with. The credentials are secrets: never logged or stored.
struct CosUploadConfig {
    QString bucket;
    QString region;
    QString objectKey;
    QString tmpSecretId;
    QString tmpSecretKey;
    QString sessionToken;
    std::optional<qint64> startTime;
    std::optional<qint64> expiredTime;

    // The six texts non-empty and an expiry present.
    bool isValid() const;
    static CosUploadConfig fromJson(const QJsonObject& json);
};
