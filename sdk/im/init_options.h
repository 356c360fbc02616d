#pragma once

#include <QString>
#include <QUrl>

namespace im {

// Settings the application fills from its configuration.
struct InitOptions {
    // The WebSocket address of the IM service.
    QUrl serviceUrl;
    QString platform = QStringLiteral("desktop");
    // Where the per-user local message store lives; empty keeps it in memory.
    QString localStoreDir;
    int requestTimeoutMs = 15000;
    int heartbeatMs = 15000;
};

} // namespace im
