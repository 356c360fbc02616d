/*
 * Maps the backend's status word to the enum by exact, case-sensitive comparison.
 */
#include "features/auth/models/qr_login_ticket_status.h"

namespace qr_login_ticket_status {

QrLoginTicketStatus fromJson(const QJsonValue& status)
{
    // A missing or non-text value gives an empty text here, which matches none of the words below.
    const QString text = status.toString();
    if (text == QLatin1String("pending")) {
        return QrLoginTicketStatus::pending;
    }
    if (text == QLatin1String("scanned")) {
        return QrLoginTicketStatus::scanned;
    }
    if (text == QLatin1String("confirmed")) {
        return QrLoginTicketStatus::confirmed;
    }
    if (text == QLatin1String("cancelled")) {
        return QrLoginTicketStatus::cancelled;
    }
    return QrLoginTicketStatus::expired;
}

} // namespace qr_login_ticket_status
