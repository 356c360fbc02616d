#pragma once

#include <QString>

#include <optional>

namespace objectstorage {

// Credentials the backend issues for one upload. They are secrets: never log or store them.
struct TemporaryCredentials {
    QString secretId;
    QString secretKey;
    QString sessionToken;
    std::optional<qint64> startTime;
    qint64 expiredTime = 0; // seconds since the epoch
};

} // namespace objectstorage
