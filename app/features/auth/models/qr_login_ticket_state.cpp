/*
 * Reads a status answer in two steps: the status decides whether the same object is also read as a
 * session.
 */
#include "features/auth/models/qr_login_ticket_state.h"

QrLoginTicketState QrLoginTicketState::fromJson(const QJsonObject& data)
{
    QrLoginTicketState state;
    state.status = qr_login_ticket_status::fromJson(data.value(QStringLiteral("status")));
    if (state.status == QrLoginTicketStatus::confirmed) {
        state.session = AuthSession::fromJson(data);
    }
    return state;
}
