#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace localserver {

class ServerContext;
class SessionStore;
class UserStore;

// QR sign-in: the desktop creates a ticket and polls it; a signed-in phone scans it, then confirms
// (a new session for the phone's user, handed once to the device that created the ticket) or
// cancels.
//
//   pending --scan by U--> scanned --confirm by U--> confirmed
//      |                      |
//      +------cancel----------+--cancel by U--> cancelled
//
// A pending or scanned ticket expires after its life (120 s); any ticket is deleted some minutes
// after that. Tickets are URL-safe ([A-Za-z0-9_-]) because the client joins them into paths
// unencoded. The code shows the ticket to anyone who sees the screen, so the session goes only to
// a poll that names the creating device, and only once: any other poll of a confirmed ticket reads
// it as expired. The session is kept in memory only until then, so no clear token is written to
// disk; after a restart such a ticket reads as expired.
class QrLoginService {
public:
    struct TicketView {
        QString ticket;
        QString status; // the status the desktop sees, "expired" included
        QString scannedBy;
        qint64 createdAtMs = 0;
        qint64 expiresAtMs = 0;

        QJsonObject toJson() const;
    };

    QrLoginService(ServerContext& context, UserStore& users, SessionStore& sessions);

    // Answers the ticket and its life in seconds. Throws INVALID_REQUEST without a device id.
    QJsonObject create(const QString& os, const QString& appVersion, const QString& deviceId);
    // The poll answer of the device `deviceId`: {"status"}, with the session's keys when confirmed.
    // Throws qrLoginTicketNotFound.
    QJsonObject status(const QString& ticket, const QString& deviceId);
    // Each throws qrLoginTicketNotFound, qrLoginTicketExpired or qrLoginTicketInvalidState.
    QJsonObject scan(const QString& ticket, const QString& userId);
    QJsonObject confirm(const QString& ticket, const QString& userId);
    QJsonObject cancel(const QString& ticket, const QString& userId);

    // Newest first, for the development surface.
    QList<TicketView> recentTickets(int limit);
    void resetState() { m_confirmedSessions.clear(); }

private:
    struct Ticket {
        QString ticket;
        QString status;
        QString deviceOs;
        QString deviceName;
        QString deviceId;
        QString scannedBy;
        qint64 createdAtMs = 0;
        qint64 expiresAtMs = 0;
    };

    std::optional<Ticket> load(const QString& ticket);
    // The ticket for a phone-side action: not found, expired and settled states refused.
    Ticket loadForAction(const QString& ticket);
    void setStatus(const QString& ticket, const QString& status, const QString& scannedBy);
    bool isPastLife(const Ticket& ticket) const;
    bool isDeletable(const Ticket& ticket) const;
    // Tickets are deleted when read after their time; this catches the ones nobody reads again.
    void deleteForgottenTickets();
    QString effectiveStatus(const Ticket& ticket) const;

    ServerContext& m_context;
    UserStore& m_users;
    SessionStore& m_sessions;
    QHash<QString, QJsonObject> m_confirmedSessions;
};

} // namespace localserver
