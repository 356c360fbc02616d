/*
 * Issues verification codes and redeems them, with one database row per phone and scene as the
 * shared state. send checks the wait since the last code, stores a hash with the expiry time, and
 * puts the clear code in the log and the in-memory outbox. consume later recomputes the hash from
 * the caller's input, then either marks the row used or counts a failed attempt.
 */
#include "localserver/accounts/phone_code_service.h"

#include "localserver/core/iso_time.h"
#include "localserver/core/secret_tokens.h"
#include "localserver/core/server_context.h"
#include "localserver/core/server_log.h"
#include "localserver/http/api_error.h"

#include <QSet>

namespace localserver {

namespace {

// Entries kept in memory; the 201st send drops the oldest.
constexpr qsizetype kOutboxLimit = 200;

// One error for every refusal in consume, so the answer does not tell a missing code from an
// expired, used or wrong one.
[[noreturn]] void invalidCode()
{
    throw ApiError(400, QStringLiteral("INVALID_PHONE_CODE"),
                   QStringLiteral("invalid or expired verification code"));
}

} // namespace

QJsonObject PhoneCodeService::OutboxEntry::toJson() const
{
    return {
        {QStringLiteral("phone"), phone},
        {QStringLiteral("scene"), scene},
        {QStringLiteral("code"), code},
        {QStringLiteral("sent_at"), toIsoTime(sentAtMs)},
        {QStringLiteral("expires_at"), toIsoTime(expiresAtMs)},
    };
}

PhoneCodeService::PhoneCodeService(ServerContext& context)
    : m_context(context)
{}

bool PhoneCodeService::isKnownScene(const QString& scene)
{
    static const QSet<QString> scenes{QStringLiteral("login"), QStringLiteral("register"),
                                      QStringLiteral("forgot_password")};
    return scenes.contains(scene);
}

// Phone and scene are part of the hashed text, so a hash fits one pair only: code 123456 for
// "login" is hashed as "<phone>:login:123456" and does not match the same digits under "register".
QString PhoneCodeService::codeHash(const QString& phone, const QString& scene, const QString& code)
{
    return SecretTokens::sha256Hex(
        (phone + QLatin1Char(':') + scene + QLatin1Char(':') + code).toUtf8());
}

int PhoneCodeService::send(const QString& phone, const QString& scene)
{
    const ServerSettings& settings = m_context.settings();
    const qint64 resendMs =
        settings.integer(QStringLiteral("phone_code_resend_seconds"), 60) * 1000;
    const qint64 ttlMs = settings.integer(QStringLiteral("phone_code_ttl_seconds"), 300) * 1000;
    const qint64 nowMs = m_context.clock().nowMs();
    Database& database = m_context.database();

    QSqlQuery previous = database.exec(
        QStringLiteral("SELECT sent_at_ms FROM phone_codes WHERE phone = ? AND scene = ?"),
        {phone, scene});
    if (previous.next()) {
        const qint64 sentAtMs = previous.value(0).toLongLong();
        // With the default 60 s, a code sent at 100000 ms blocks a new one up to 159999 ms and
        // allows it at 160000. The wait also holds when the earlier code has been used. If the
        // clock was set back to before the last send, the first test lets the request through
        // instead of blocking it until the clock catches up.
        if (nowMs >= sentAtMs && nowMs - sentAtMs < resendMs)
            throw ApiError(
                429, QStringLiteral("PHONE_CODE_TOO_FREQUENT"),
                QStringLiteral("a code was sent less than %1 s ago").arg(resendMs / 1000));
    }

    // The fixed code is read in development mode only; when it is empty, random digits are used as
    // usual.
    const QString fixed =
        m_context.devMode() ? settings.text(QStringLiteral("fixed_phone_code")) : QString();
    const QString code = fixed.isEmpty() ? SecretTokens::digits(6) : fixed;
    // The new row starts with no failed attempts and unused, so a fresh code gets its full number
    // of tries.
    database.exec(
        QStringLiteral("INSERT OR REPLACE INTO phone_codes (phone, scene, code_hash, sent_at_ms, "
                       "expires_at_ms, failed_attempts, used) VALUES (?, ?, ?, ?, ?, 0, 0)"),
        {phone, scene, codeHash(phone, scene, code), nowMs, nowMs + ttlMs});

    // The stand-in for the SMS gateway: this line and the outbox are how the code reaches a person.
    qCInfo(lcServer).noquote() << "SMS to" << phone << "(" + scene + "): verification code" << code;
    m_outbox.prepend({phone, scene, code, nowMs, nowMs + ttlMs});
    if (m_outbox.size() > kOutboxLimit)
        m_outbox.removeLast();
    return int(resendMs / 1000);
}

void PhoneCodeService::consume(const QString& phone, const QString& scene, const QString& code)
{
    const int maxAttempts =
        int(m_context.settings().integer(QStringLiteral("phone_code_max_attempts"), 5));
    Database& database = m_context.database();
    QSqlQuery query =
        database.exec(QStringLiteral("SELECT code_hash, expires_at_ms, failed_attempts, used "
                                     "FROM phone_codes WHERE phone = ? AND scene = ?"),
                      {phone, scene});
    if (!query.next())
        invalidCode();
    const QString storedHash = query.value(0).toString();
    const bool expired = query.value(1).toLongLong() <= m_context.clock().nowMs();
    const int failedAttempts = query.value(2).toInt();
    // Tested before the comparison, so a dead code is refused even when the digits are right, and
    // the try is not counted. With the default of 5, five wrong tries raise the counter from 0 to
    // 5 and the sixth call stops here. A code is expired from the exact millisecond of
    // expires_at_ms.
    if (query.value(3).toBool() || expired || failedAttempts >= maxAttempts)
        invalidCode();
    if (!SecretTokens::equals(codeHash(phone, scene, code).toLatin1(), storedHash.toLatin1())) {
        // The count must be written before invalidCode throws, or wrong guesses would cost
        // nothing.
        database.exec(QStringLiteral("UPDATE phone_codes SET failed_attempts = failed_attempts + 1 "
                                     "WHERE phone = ? AND scene = ?"),
                      {phone, scene});
        invalidCode();
    }
    database.exec(QStringLiteral("UPDATE phone_codes SET used = 1 WHERE phone = ? AND scene = ?"),
                  {phone, scene});
}

QList<PhoneCodeService::OutboxEntry> PhoneCodeService::outbox(const QString& phone) const
{
    if (phone.isEmpty())
        return m_outbox;
    QList<OutboxEntry> entries;
    for (const OutboxEntry& entry : m_outbox) {
        if (entry.phone == phone)
            entries.append(entry);
    }
    return entries;
}

} // namespace localserver
