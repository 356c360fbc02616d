#pragma once

#include <QJsonValue>
#include <QObject>

// Where a QR-login ticket stands.
namespace qr_login_ticket_status {
Q_NAMESPACE

enum class QrLoginTicketStatus { pending, scanned, confirmed, cancelled, expired };
Q_ENUM_NS(QrLoginTicketStatus)

// "pending", "scanned", "confirmed" and "cancelled" are themselves; any other value, and none,
// is `expired`.
QrLoginTicketStatus fromJson(const QJsonValue& status);

} // namespace qr_login_ticket_status

using QrLoginTicketStatus = qr_login_ticket_status::QrLoginTicketStatus;
