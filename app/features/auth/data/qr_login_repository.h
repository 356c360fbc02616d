#pragma once

#include "core/state/provider.h"
#include "features/auth/models/qr_login_scan_result.h"
#include "features/auth/models/qr_login_ticket.h"
#include "features/auth/models/qr_login_ticket_state.h"

#include <QCoroTask>
#include <QString>

class AppApiClient;
class TokenStorage;

// The backend client of QR sign-in: the desktop creates and polls a ticket, the phone scans,
// confirms or cancels it. Every failure is an AuthException carrying a message key. The ticket
// goes into the path as one percent-encoded segment. Keeps no state.
class QrLoginRepository final {
public:
    QrLoginRepository(AppApiClient& api, TokenStorage& tokens);

    QCoro::Task<QrLoginTicket> createTicket();
    QCoro::Task<QrLoginTicketState> getTicketStatus(QString ticket);
    // The phone's side, with the stored token.
    QCoro::Task<QrLoginScanResult> scanTicket(QString ticket);
    QCoro::Task<void> confirmTicket(QString ticket);
    QCoro::Task<void> cancelTicket(QString ticket);

    // "/auth/qr-login/tickets/" + the encoded ticket + `action` ("" or "/scan"...).
    static QString ticketPath(const QString& ticket, const QString& action = {});
    static QString mapApiError(const QString& code);

private:
    QCoro::Task<QString> requireAccessToken();

    AppApiClient& m_api;
    TokenStorage& m_tokens;
};

extern const Provider<QrLoginRepository> qrLoginRepositoryProvider;
