#pragma once

#include <QString>

namespace localserver {
class ServerSettings;
}

namespace localserver::im {

// The IM service's settings ("im_*" keys of the server settings) and the policy the
// administrator may change while the server runs.
struct ImSettings {
    qint64 appId = 1;
    // Empty: a random secret kept in the database, so signatures survive restarts.
    QString signatureSecret;
    // Empty: no administrator login over the WebSocket (the in-process interface still works).
    QString adminKey;
    bool signatureCheck = true;
    qint64 userSigTtlSeconds = 7 * 24 * 3600;
    qint64 recallLimitSeconds = 120;
    int memberPageSize = 50;
    bool friendsOnly = false;
    qint64 heartbeatSeconds = 15;
    qint64 inboxRetentionSeconds = 24 * 3600;
    qint64 maxFrameBytes = 1024 * 1024;

    // Throws SettingsError on a value of the wrong type or out of range.
    static ImSettings fromServerSettings(const ServerSettings& settings);
};

} // namespace localserver::im
