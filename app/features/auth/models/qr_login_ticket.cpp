/*
 * Takes the ticket text out of the backend's answer.
 */
#include "features/auth/models/qr_login_ticket.h"

#include "core/network/json_fields.h"

QrLoginTicket QrLoginTicket::fromJson(const QJsonObject& data)
{
    return QrLoginTicket{json_fields::requiredString(data, u"ticket")};
}
