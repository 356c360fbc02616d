/*
 * Runs the ticket life of QR sign-in: pending, then scanned, then confirmed, with cancelled and
 * expired as the other ends. Rows in the database hold the state, while the session made by
 * confirm waits in m_confirmedSessions until the desktop's next poll takes it. Phone actions pass
 * through loadForAction, which refuses finished and expired tickets; polls go through load and
 * effectiveStatus. Old rows are removed during creation and loading, not by a timer.
 */
#include "localserver/accounts/qr_login_service.h"

#include "localserver/accounts/session_store.h"
#include "localserver/accounts/user_store.h"
#include "localserver/core/iso_time.h"
#include "localserver/core/secret_tokens.h"
#include "localserver/core/server_context.h"
#include "localserver/http/api_error.h"

namespace localserver {

namespace {

constexpr int kTicketBytes = 24;

const QString kPending = QStringLiteral("pending");
const QString kScanned = QStringLiteral("scanned");
const QString kConfirmed = QStringLiteral("confirmed");
const QString kCancelled = QStringLiteral("cancelled");
// Not written to the table by the methods here; effectiveStatus works it out when a ticket is
// read.
const QString kExpired = QStringLiteral("expired");

// Marked noreturn like the two helpers below, so callers may use the loaded row right after the
// check without an else branch.
[[noreturn]] void notFound()
{
    throw ApiError(404, QStringLiteral("qrLoginTicketNotFound"),
                   QStringLiteral("qr login ticket not found"));
}

[[noreturn]] void expired()
{
    throw ApiError(410, QStringLiteral("qrLoginTicketExpired"),
                   QStringLiteral("qr login ticket expired"));
}

[[noreturn]] void invalidState(const QString& message)
{
    throw ApiError(409, QStringLiteral("qrLoginTicketInvalidState"), message);
}

} // namespace

// scanned_by is left out, not sent as empty, when no user has scanned the ticket.
QJsonObject QrLoginService::TicketView::toJson() const
{
    QJsonObject json{
        {QStringLiteral("ticket"), ticket},
        {QStringLiteral("status"), status},
        {QStringLiteral("created_at"), toIsoTime(createdAtMs)},
        {QStringLiteral("expires_at"), toIsoTime(expiresAtMs)},
    };
    if (!scannedBy.isEmpty())
        json.insert(QStringLiteral("scanned_by"), scannedBy);
    return json;
}

QrLoginService::QrLoginService(ServerContext& context, UserStore& users, SessionStore& sessions)
    : m_context(context)
    , m_users(users)
    , m_sessions(sessions)
{}

QJsonObject QrLoginService::create(const QString& os, const QString& appVersion,
                                   const QString& deviceId)
{
    // Without a device id no poll could prove it comes from the desktop that shows the code.
    if (deviceId.isEmpty())
        throw ApiError::invalidRequest(QStringLiteral("deviceId is required"));
    // Creation is the regular moment for clearing old rows, so tickets that nobody polls again do
    // not pile up.
    deleteForgottenTickets();
    const qint64 lifeSeconds =
        m_context.settings().integer(QStringLiteral("qr_ticket_ttl_seconds"), 120);
    const qint64 nowMs = m_context.clock().nowMs();
    const QString ticket = SecretTokens::urlSafe(kTicketBytes);
    // A version " 1.4 " gives "Varmesh Desktop 1.4"; a blank one leaves the plain name. scan later
    // sends this name to the phone.
    const QString deviceName = appVersion.trimmed().isEmpty()
                                   ? QStringLiteral("Varmesh Desktop")
                                   : QStringLiteral("Varmesh Desktop ") + appVersion.trimmed();
    m_context.database().exec(
        QStringLiteral("INSERT INTO qr_tickets (ticket, status, device_os, device_name, device_id, "
                       "created_at_ms, expires_at_ms) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {ticket, kPending, os.trimmed().isEmpty() ? QStringLiteral("macos") : os.trimmed(),
         deviceName, deviceId, nowMs, nowMs + lifeSeconds * 1000});
    return {{QStringLiteral("ticket"), ticket}, {QStringLiteral("expires_in"), lifeSeconds}};
}

// Reading can delete: a ticket past its retention is removed with any session still waiting for
// it, and reported as nullopt just like one that was never there. Callers therefore need no check
// for leftovers.
std::optional<QrLoginService::Ticket> QrLoginService::load(const QString& ticket)
{
    QSqlQuery query = m_context.database().exec(
        QStringLiteral(
            "SELECT ticket, status, device_os, device_name, device_id, scanned_by, created_at_ms, "
            "expires_at_ms FROM qr_tickets WHERE ticket = ?"),
        {ticket});
    if (!query.next())
        return std::nullopt;
    Ticket row{query.value(0).toString(),   query.value(1).toString(),  query.value(2).toString(),
               query.value(3).toString(),   query.value(4).toString(),  query.value(5).toString(),
               query.value(6).toLongLong(), query.value(7).toLongLong()};
    if (isDeletable(row)) {
        m_context.database().exec(QStringLiteral("DELETE FROM qr_tickets WHERE ticket = ?"),
                                  {ticket});
        m_confirmedSessions.remove(ticket);
        return std::nullopt;
    }
    return row;
}

// The life ends at the exact millisecond of expiresAtMs, which already counts as past.
bool QrLoginService::isPastLife(const Ticket& ticket) const
{
    return m_context.clock().nowMs() >= ticket.expiresAtMs;
}

// A ticket stays readable for a while after it expires, so a desktop still polling hears "expired"
// instead of a 404. With the defaults, a ticket created at 0 s expires at 120 s and may be deleted
// from 420 s on.
bool QrLoginService::isDeletable(const Ticket& ticket) const
{
    const qint64 retentionMs =
        m_context.settings().integer(QStringLiteral("qr_ticket_retention_seconds"), 300) * 1000;
    return m_context.clock().nowMs() >= ticket.expiresAtMs + retentionMs;
}

void QrLoginService::deleteForgottenTickets()
{
    const qint64 retentionMs =
        m_context.settings().integer(QStringLiteral("qr_ticket_retention_seconds"), 300) * 1000;
    // The same limit as in isDeletable, solved for the expiry time: at 1000000 ms with 300 s of
    // retention, rows that expired at or before 700000 ms go. Keep the two in step.
    const qint64 cutoffMs = m_context.clock().nowMs() - retentionMs;
    QSqlQuery forgotten = m_context.database().exec(
        QStringLiteral("SELECT ticket FROM qr_tickets WHERE expires_at_ms <= ?"), {cutoffMs});
    // The sessions go first, because the rows about to be deleted are what names them.
    while (forgotten.next())
        m_confirmedSessions.remove(forgotten.value(0).toString());
    m_context.database().exec(QStringLiteral("DELETE FROM qr_tickets WHERE expires_at_ms <= ?"),
                              {cutoffMs});
}

// The stored status can lag behind the truth in two cases. A pending or scanned ticket turns
// expired by the clock alone, and a confirmed one reads as expired once its session is no longer
// waiting. A confirmed ticket with its session still there stays confirmed past its life, so a
// late poll can collect it until the row is deleted.
QString QrLoginService::effectiveStatus(const Ticket& ticket) const
{
    if ((ticket.status == kPending || ticket.status == kScanned) && isPastLife(ticket))
        return kExpired;
    if (ticket.status == kConfirmed && !m_confirmedSessions.contains(ticket.ticket))
        return kExpired;
    return ticket.status;
}

QJsonObject QrLoginService::status(const QString& ticket, const QString& deviceId)
{
    const std::optional<Ticket> row = load(ticket);
    if (!row)
        notFound();
    const QString status = effectiveStatus(*row);
    if (status != kConfirmed)
        return {{QStringLiteral("status"), status}};
    // A poll from another device is told "expired" and leaves the session in place, so the desktop
    // that created the ticket can still collect it.
    if (row->deviceId.isEmpty() || deviceId != row->deviceId)
        return {{QStringLiteral("status"), kExpired}};
    // Taken out on delivery: a later poll reads the ticket as expired, and a desktop whose answer
    // was lost starts over with a new code.
    QJsonObject answer = m_confirmedSessions.take(ticket);
    answer.insert(QStringLiteral("status"), kConfirmed);
    return answer;
}

// The state is tested before the clock, so a confirmed or cancelled ticket gives 409 even when its
// time is over, and 410 is left for tickets that ran out while pending or scanned. What comes back
// is therefore pending or scanned and within its life.
QrLoginService::Ticket QrLoginService::loadForAction(const QString& ticket)
{
    const std::optional<Ticket> row = load(ticket);
    if (!row)
        notFound();
    if (row->status == kConfirmed || row->status == kCancelled)
        invalidState(QStringLiteral("qr login ticket is already ") + row->status);
    if (isPastLife(*row))
        expired();
    return *row;
}

// Both columns are overwritten, so a caller that wants to keep the scanner must pass it again; an
// empty one is stored as NULL.
void QrLoginService::setStatus(const QString& ticket, const QString& status,
                               const QString& scannedBy)
{
    m_context.database().exec(
        QStringLiteral("UPDATE qr_tickets SET status = ?, scanned_by = ? WHERE ticket = ?"),
        {status, scannedBy.isEmpty() ? QVariant() : QVariant(scannedBy), ticket});
}

QJsonObject QrLoginService::scan(const QString& ticket, const QString& userId)
{
    const Ticket row = loadForAction(ticket);
    // A repeated scan by the same user passes and writes the same values again, so a phone may
    // retry after a lost answer. The first user to scan holds the ticket against others.
    if (row.status == kScanned && row.scannedBy != userId)
        invalidState(QStringLiteral("qr login ticket was scanned by another user"));
    setStatus(ticket, kScanned, userId);
    return {{QStringLiteral("device"), QJsonObject{{QStringLiteral("os"), row.deviceOs},
                                                   {QStringLiteral("name"), row.deviceName}}}};
}

QJsonObject QrLoginService::confirm(const QString& ticket, const QString& userId)
{
    const Ticket row = loadForAction(ticket);
    // A pending ticket fails here too, so confirming cannot skip the scan, where the phone
    // receives the device's name and system.
    if (row.status != kScanned || row.scannedBy != userId)
        invalidState(QStringLiteral("qr login ticket must be scanned by this user first"));
    const std::optional<UserRecord> user = m_users.findById(userId);
    if (!user)
        throw ApiError::unauthorized();
    // The new session and the confirmed status are committed together, so neither is stored
    // without the other. The session is bound to the desktop's device id from the ticket, not to
    // that of the phone.
    Transaction transaction(m_context.database());
    const IssuedTokens tokens = m_sessions.startSession(userId, row.deviceId);
    setStatus(ticket, kConfirmed, userId);
    transaction.commit();

    QJsonObject session = tokens.toJson(m_context.clock().nowMs());
    session.insert(QStringLiteral("user"), user->toAuthUserJson());
    // Kept only after the commit: if an earlier step throws, no poll can pick up tokens of a
    // session that was not stored.
    m_confirmedSessions.insert(ticket, session);
    return {{QStringLiteral("status"), kConfirmed}};
}

QJsonObject QrLoginService::cancel(const QString& ticket, const QString& userId)
{
    const Ticket row = loadForAction(ticket);
    // Any signed-in user may cancel a ticket still pending; after a scan, only the user who
    // scanned it.
    if (row.status == kScanned && row.scannedBy != userId)
        invalidState(QStringLiteral("qr login ticket was scanned by another user"));
    // Passes on the scanner already stored, so a ticket cancelled before any scan keeps scanned_by
    // at NULL and does not name the user who cancelled.
    setStatus(ticket, kCancelled, row.scannedBy);
    return {{QStringLiteral("status"), kCancelled}};
}

QList<QrLoginService::TicketView> QrLoginService::recentTickets(int limit)
{
    // The rowid settles the order of tickets created in the same millisecond.
    QSqlQuery query = m_context.database().exec(
        QStringLiteral(
            "SELECT ticket FROM qr_tickets ORDER BY created_at_ms DESC, rowid DESC LIMIT ?"),
        {limit});
    // The names are collected before any row is loaded, because load may delete from the table
    // this query is walking. Tickets it drops are skipped, so the list can be shorter than the
    // limit.
    QStringList tickets;
    while (query.next())
        tickets.append(query.value(0).toString());
    QList<TicketView> views;
    for (const QString& ticket : std::as_const(tickets)) {
        if (const std::optional<Ticket> row = load(ticket))
            views.append({row->ticket, effectiveStatus(*row), row->scannedBy, row->createdAtMs,
                          row->expiresAtMs});
    }
    return views;
}

} // namespace localserver
