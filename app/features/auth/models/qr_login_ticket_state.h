#pragma once

#include "features/auth/models/auth_session.h"
#include "features/auth/models/qr_login_ticket_status.h"

#include <QJsonObject>

#include <optional>

// A status answer of a ticket; a confirmed ticket carries the session of the phone's user.
struct QrLoginTicketState {
    QrLoginTicketStatus status = QrLoginTicketStatus::expired;
    std::optional<AuthSession> session;

    // With "confirmed" the same object is a session answer; a confirmed answer whose session
    // cannot be read throws JsonDecodeError.
    static QrLoginTicketState fromJson(const QJsonObject& data);
};
