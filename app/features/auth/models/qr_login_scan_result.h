#pragma once

#include "features/auth/models/qr_login_device.h"

#include <QJsonObject>

// The answer to a phone's scan of a ticket.
struct QrLoginScanResult {
    QrLoginDevice device;

    // The "device" object; a missing one gives empty texts. Throws JsonDecodeError.
    static QrLoginScanResult fromJson(const QJsonObject& data);
};
