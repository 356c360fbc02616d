#include "localserver/accounts/sign_in_throttle.h"

#include "localserver/core/server_context.h"
#include "localserver/http/api_error.h"

#include <algorithm>

namespace localserver {

SignInThrottle::SignInThrottle(ServerContext& context)
    : m_context(context)
    , m_maxPerAccount(std::max<qint64>(
          1, context.settings().integer(QStringLiteral("sign_in_max_failures"), 5)))
    , m_maxPerAddress(std::max<qint64>(
          1, context.settings().integer(QStringLiteral("sign_in_max_failures_per_address"), 20)))
    , m_windowMs(std::max<qint64>(1, context.settings().integer(
                                         QStringLiteral("sign_in_failure_window_seconds"), 900)) *
                 1000)
{}

SignInThrottle::Attempt::~Attempt()
{
    const std::shared_ptr<QHash<QString, int>> pending = m_pending.lock();
    if (!pending)
        return;
    for (const QString& key : std::as_const(m_keys)) {
        const auto it = pending->find(key);
        if (it != pending->end() && --it.value() <= 0)
            pending->erase(it);
    }
}

SignInThrottle::Attempt SignInThrottle::begin(const QString& account, const QHostAddress& address)
{
    const QString perAccount = accountKey(account, address);
    const QString perAddress = addressKey(address);
    const qint64 untilMs = std::max(refusedUntilMs(perAccount, m_maxPerAccount),
                                    refusedUntilMs(perAddress, m_maxPerAddress));
    if (untilMs != 0) {
        const qint64 seconds =
            std::max<qint64>(1, (untilMs - m_context.clock().nowMs() + 999) / 1000);
        // The wait also travels as a number, for a client that says when to try again.
        throw ApiError(429, QStringLiteral("LOGIN_TOO_FREQUENT"),
                       QStringLiteral("too many wrong passwords, try again in %1 s").arg(seconds))
            .withRetryAfter(seconds);
    }
    Attempt attempt;
    attempt.m_pending = m_pending;
    attempt.m_keys = {perAccount, perAddress};
    ++(*m_pending)[perAccount];
    ++(*m_pending)[perAddress];
    return attempt;
}

void SignInThrottle::recordFailure(const QString& account, const QHostAddress& address)
{
    record(accountKey(account, address), m_maxPerAccount);
    record(addressKey(address), m_maxPerAddress);
    // Keys whose failures all left the window are dropped, so the table holds only live counts.
    for (auto it = m_failures.begin(); it != m_failures.end();) {
        dropOld(it.value());
        if (it.value().isEmpty())
            it = m_failures.erase(it);
        else
            ++it;
    }
}

void SignInThrottle::recordSuccess(const QString& account, const QHostAddress& address)
{
    m_failures.remove(accountKey(account, address));
}

QString SignInThrottle::accountKey(const QString& account, const QHostAddress& address)
{
    return account + u'\n' + address.toString();
}

QString SignInThrottle::addressKey(const QHostAddress& address)
{
    return address.toString();
}

void SignInThrottle::dropOld(QList<qint64>& times) const
{
    const qint64 nowMs = m_context.clock().nowMs();
    // A failure "in the future" comes from a clock that was set back; it no longer counts.
    times.removeIf([&](qint64 atMs) { return atMs > nowMs || nowMs - atMs >= m_windowMs; });
}

qint64 SignInThrottle::refusedUntilMs(const QString& key, qint64 limit)
{
    const qint64 pending = m_pending->value(key);
    const auto it = m_failures.find(key);
    qsizetype failures = 0;
    if (it != m_failures.end()) {
        dropOld(it.value());
        failures = it.value().size();
    }
    if (failures >= limit)
        return it.value().at(failures - limit) + m_windowMs;
    // The checks under way would reach the limit if they failed: they decide within a second.
    if (failures + pending >= limit)
        return m_context.clock().nowMs() + 1000;
    return 0;
}

void SignInThrottle::record(const QString& key, qint64 limit)
{
    QList<qint64>& times = m_failures[key];
    dropOld(times);
    times.append(m_context.clock().nowMs());
    // Only the newest `limit` failures decide a refusal.
    if (times.size() > limit)
        times.remove(0, times.size() - limit);
}

} // namespace localserver
