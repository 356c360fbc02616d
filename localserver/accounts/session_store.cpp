/*
 * Keeps sign-in sessions in two tables: one row per session, and one row per token that points to
 * its session. startSession adds a session with a first token pair; refresh marks the presented
 * refresh token as rotated and adds another pair to the same session. A token is found by its hash
 * and accepted only while its own row, its session and its user all allow it. Ending a session
 * therefore writes to both tables, and the purge later judges a session by its token rows alone.
 */
#include "localserver/accounts/session_store.h"

#include "localserver/core/iso_time.h"
#include "localserver/core/secret_tokens.h"
#include "localserver/core/server_context.h"
#include "localserver/core/server_log.h"

#include <QUuid>

namespace localserver {

namespace {

constexpr int kTokenBytes = 32;
// An access check rewrites last_used_at only when the stored time is more than this old, so a busy
// client does not cost a write per request.
constexpr qint64 kLastUsedResolutionMs = 60 * 1000;
constexpr qint64 kPurgeIntervalMs = 3600 * 1000;

// Must give the digest that callerForAccessToken takes from the raw bytes, since issueTokens
// stores access tokens through this function.
QString hashOf(const QString& token)
{
    return SecretTokens::sha256Hex(token.toUtf8());
}

} // namespace

// Seconds left are rounded up and never negative: 1 ms left gives (1 + 999) / 1000 = 1, 1001 ms
// gives 2, and a time already past gives 0.
QJsonObject IssuedTokens::toJson(qint64 nowMs) const
{
    return {
        {QStringLiteral("access_token"), accessToken},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("token_type"), QStringLiteral("Bearer")},
        {QStringLiteral("expires_in"), qMax<qint64>(0, (accessExpiresAtMs - nowMs + 999) / 1000)},
        {QStringLiteral("expires_at"), toIsoTime(accessExpiresAtMs)},
    };
}

SessionStore::SessionStore(ServerContext& context)
    : m_context(context)
{}

// The session row and its tokens are written in one transaction, because a session without tokens
// counts as dead for the purge. registerUser calls this inside its own transaction, so the one
// here may be nested.
IssuedTokens SessionStore::startSession(const QString& userId, const QString& deviceId)
{
    // Has to run before the insert: until issueTokens has run, the new session has no live token
    // and the purge would delete it.
    purgeOldSessions();
    const QString sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString now = toIsoTime(m_context.clock().now());
    Transaction transaction(m_context.database());
    m_context.database().exec(
        QStringLiteral("INSERT INTO sessions (id, user_id, device_id, created_at, "
                       "last_used_at) VALUES (?, ?, ?, ?, ?)"),
        {sessionId, userId, deviceId, now, now});
    IssuedTokens tokens = issueTokens(sessionId, userId);
    transaction.commit();
    return tokens;
}

// Adds a token pair without touching older ones, so callers deal with the previous refresh token
// themselves and hold the transaction around both inserts.
IssuedTokens SessionStore::issueTokens(const QString& sessionId, const QString& userId)
{
    const qint64 nowMs = m_context.clock().nowMs();
    const ServerSettings& settings = m_context.settings();
    IssuedTokens tokens;
    tokens.sessionId = sessionId;
    tokens.userId = userId;
    tokens.accessToken = SecretTokens::urlSafe(kTokenBytes);
    tokens.refreshToken = SecretTokens::urlSafe(kTokenBytes);
    tokens.accessExpiresAtMs =
        nowMs + settings.integer(QStringLiteral("access_token_ttl_seconds"), 600) * 1000;
    // The default is 2,592,000 s, or 2,592,000,000 ms, which is beyond a signed 32-bit integer, so
    // this sum needs 64 bits.
    const qint64 refreshExpiresAtMs =
        nowMs +
        settings.integer(QStringLiteral("refresh_token_ttl_seconds"), 30LL * 24 * 3600) * 1000;
    const QString insert =
        QStringLiteral("INSERT INTO session_tokens (token_hash, session_id, kind, "
                       "expires_at_ms) VALUES (?, ?, ?, ?)");
    // The kind stored with each hash keeps the two tokens apart: refresh looks up only 'refresh'
    // rows and callerForAccessToken only 'access' rows.
    m_context.database().exec(insert, {hashOf(tokens.accessToken), sessionId,
                                       QStringLiteral("access"), tokens.accessExpiresAtMs});
    m_context.database().exec(insert, {hashOf(tokens.refreshToken), sessionId,
                                       QStringLiteral("refresh"), refreshExpiresAtMs});
    return tokens;
}

// The access token issued earlier is left alone and works until its own expiry. The client must
// keep the new refresh token, because repeating the call with the old one ends the session.
std::optional<IssuedTokens> SessionStore::refresh(const QString& refreshToken)
{
    if (refreshToken.isEmpty())
        return std::nullopt;
    Database& database = m_context.database();
    // The state is selected rather than filtered in the WHERE clause, so that a rotated token can
    // be told from an unknown one.
    QSqlQuery query = database.exec(
        QStringLiteral("SELECT t.session_id, s.user_id, t.expires_at_ms, t.rotated, t.revoked, "
                       "s.revoked_at IS NOT NULL, u.status FROM session_tokens t "
                       "JOIN sessions s ON s.id = t.session_id JOIN users u ON u.id = s.user_id "
                       "WHERE t.token_hash = ? AND t.kind = 'refresh'"),
        {hashOf(refreshToken)});
    if (!query.next())
        return std::nullopt;
    const QString sessionId = query.value(0).toString();
    const QString userId = query.value(1).toString();
    const qint64 nowMs = m_context.clock().nowMs();
    // Tested before expiry and revocation, so a rotated token ends the session even when it has
    // also expired.
    if (query.value(3).toBool()) {
        qCWarning(lcServer) << "a rotated refresh token was used again; revoking session"
                            << sessionId;
        revokeSession(sessionId);
        return std::nullopt;
    }
    // A token whose expiry equals the current time is already dead, as in callerForAccessToken.
    if (query.value(4).toBool() || query.value(5).toBool() ||
        query.value(2).toLongLong() <= nowMs ||
        query.value(6).toString() != QLatin1String("active"))
        return std::nullopt;

    // Rotation and the new pair belong together: otherwise a failure between them could use up the
    // client's token without storing a successor.
    Transaction transaction(database);
    database.exec(QStringLiteral("UPDATE session_tokens SET rotated = 1 WHERE token_hash = ?"),
                  {hashOf(refreshToken)});
    database.exec(QStringLiteral("UPDATE sessions SET last_used_at = ? WHERE id = ?"),
                  {toIsoTime(nowMs), sessionId});
    IssuedTokens tokens = issueTokens(sessionId, userId);
    transaction.commit();
    return tokens;
}

std::optional<QString> SessionStore::userIdForAccessToken(const QByteArray& token)
{
    const std::optional<Caller> caller = callerForAccessToken(token);
    if (!caller)
        return std::nullopt;
    return caller->userId;
}

// Every condition sits in the query, so an unknown, expired or revoked token, an ended session and
// an inactive user all give the same empty answer.
std::optional<SessionStore::Caller> SessionStore::callerForAccessToken(const QByteArray& token)
{
    if (token.isEmpty())
        return std::nullopt;
    const qint64 nowMs = m_context.clock().nowMs();
    QSqlQuery query = m_context.database().exec(
        QStringLiteral("SELECT s.id, s.user_id, s.last_used_at FROM session_tokens t "
                       "JOIN sessions s ON s.id = t.session_id JOIN users u ON u.id = s.user_id "
                       "WHERE t.token_hash = ? AND t.kind = 'access' AND t.revoked = 0 "
                       "AND t.expires_at_ms > ? AND s.revoked_at IS NULL AND u.status = 'active'"),
        {SecretTokens::sha256Hex(token), nowMs});
    if (!query.next())
        return std::nullopt;
    Caller caller{query.value(0).toString(), query.value(1).toString()};
    const QDateTime lastUsed = fromIsoTime(query.value(2).toString());
    // An unreadable stored time is replaced at once. Otherwise a gap of 60,000 ms writes nothing
    // and 60,001 ms does.
    if (!lastUsed.isValid() || nowMs - lastUsed.toMSecsSinceEpoch() > kLastUsedResolutionMs)
        m_context.database().exec(
            QStringLiteral("UPDATE sessions SET last_used_at = ? WHERE id = ?"),
            {toIsoTime(nowMs), caller.sessionId});
    return caller;
}

// A repeated call keeps the first revoked_at. The tokens are flagged as well because the purge
// reads only token rows.
void SessionStore::revokeSession(const QString& sessionId)
{
    const QString now = toIsoTime(m_context.clock().now());
    Transaction transaction(m_context.database());
    m_context.database().exec(
        QStringLiteral("UPDATE sessions SET revoked_at = ? WHERE id = ? AND revoked_at IS NULL"),
        {now, sessionId});
    m_context.database().exec(
        QStringLiteral("UPDATE session_tokens SET revoked = 1 WHERE session_id = ?"), {sessionId});
    transaction.commit();
}

void SessionStore::revokeUserSessions(const QString& userId, const QString& exceptSessionId)
{
    QSqlQuery query = m_context.database().exec(
        QStringLiteral(
            "SELECT id FROM sessions WHERE user_id = ? AND id <> ? AND revoked_at IS NULL"),
        {userId, exceptSessionId});
    // The ids are collected first, so revokeSession does not update rows of a query that is still
    // being read.
    QStringList sessions;
    while (query.next())
        sessions.append(query.value(0).toString());
    for (const QString& session : std::as_const(sessions))
        revokeSession(session);
}

// The text is appended to a WHERE clause that already has a condition, hence the leading AND. It
// holds fixed text only; values stay bound parameters.
QString SessionStore::kindFilter(TokenKind kind)
{
    switch (kind) {
    case TokenKind::Access:
        return QStringLiteral(" AND kind = 'access'");
    case TokenKind::Refresh:
        return QStringLiteral(" AND kind = 'refresh'");
    case TokenKind::All:
        break;
    }
    return {};
}

// Only tokens still live are touched, so an older expiry is not moved forward to now. The checks
// treat an expiry equal to now as past, so the effect is immediate.
int SessionStore::expireUserTokens(const QString& userId, TokenKind kind)
{
    const qint64 nowMs = m_context.clock().nowMs();
    return m_context.database().execWrite(
        QStringLiteral("UPDATE session_tokens SET expires_at_ms = ? WHERE expires_at_ms > ? AND "
                       "session_id IN (SELECT id FROM sessions WHERE user_id = ?)") +
            kindFilter(kind),
        {nowMs, nowMs, userId});
}

// The session row stays unrevoked: after revoking only access tokens, a live refresh token can
// still fetch a new pair.
int SessionStore::revokeUserTokens(const QString& userId, TokenKind kind)
{
    return m_context.database().execWrite(
        QStringLiteral("UPDATE session_tokens SET revoked = 1 WHERE revoked = 0 AND "
                       "session_id IN (SELECT id FROM sessions WHERE user_id = ?)") +
            kindFilter(kind),
        {userId});
}

void SessionStore::purgeOldSessions()
{
    // Sign-out makes no call, so sessions are cleaned up by age: once every token of a session
    // has been dead for a day, the session goes.
    const qint64 nowMs = m_context.clock().nowMs();
    // Zero means no purge has run yet. If the clock was set back behind the last purge, the purge
    // runs and records the new time instead of waiting for the clock to catch up.
    if (m_lastPurgeMs != 0 && nowMs - m_lastPurgeMs < kPurgeIntervalMs && nowMs >= m_lastPurgeMs)
        return;
    m_lastPurgeMs = nowMs;
    const qint64 cutoffMs = nowMs - 24 * 3600 * 1000;
    // The day of grace applies to expiry only; revoked and rotated tokens stop counting at once,
    // so a revoked session goes at the next purge. With the default lifetimes, an unused session
    // goes about 31 days after its last refresh.
    m_context.database().exec(
        QStringLiteral("DELETE FROM sessions WHERE NOT EXISTS (SELECT 1 FROM session_tokens t "
                       "WHERE t.session_id = sessions.id AND t.expires_at_ms > ? AND t.revoked = 0 "
                       "AND t.rotated = 0)"),
        {cutoffMs});
}

} // namespace localserver
