#pragma once

#include <QJsonObject>
#include <QString>

// A QR-login ticket the desktop shows as a QR code.
struct QrLoginTicket {
    QString ticket;

    // "ticket" (required text); "expires_in" is not kept. Throws JsonDecodeError.
    static QrLoginTicket fromJson(const QJsonObject& data);
};
