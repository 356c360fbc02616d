#pragma once

#include <QString>

#include <optional>

// Reads the ticket out of a scanned code's text, the other way of qr_login_link::build: the
// text must be a link on `webHost` with the path "/qr-login"; its scheme and any other query
// parameters are not looked at.
namespace qr_login_link_reader {

// The non-empty "ticket" parameter, decoded; nullopt for any other text.
std::optional<QString> ticketOf(const QString& scannedText, const QString& webHost);

} // namespace qr_login_link_reader
