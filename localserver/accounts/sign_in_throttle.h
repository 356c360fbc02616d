#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace localserver {

class ServerContext;

// Slows password guessing at sign-in, where each guess costs a PBKDF2 run. Wrong passwords are
// counted per account and client address, and per client address over all accounts; when either
// count reaches its limit within the window, password sign-ins of that kind are refused before any
// hashing. A refusal lasts only until the oldest counted failure leaves the window: refused
// attempts are not counted, so nobody can make a lock outlast the window, and failures from one
// address never lock the account at another. A guess whose hash is still being checked counts as a
// failure until it is decided, so guesses sent all at once cannot slip past the limit while the
// first ones are hashed.
//
// Settings: sign_in_max_failures (per account and address, 5), sign_in_max_failures_per_address
// (20), sign_in_failure_window_seconds (900). Counts live in memory; the server only listens on
// loopback, so the addresses, like the accounts, are few.
class SignInThrottle {
public:
    // A password check under way; it stops counting when it is destroyed.
    class Attempt {
    public:
        Attempt() = default;
        Attempt(Attempt&&) noexcept = default;
        Attempt& operator=(Attempt&&) noexcept = default;
        Attempt(const Attempt&) = delete;
        Attempt& operator=(const Attempt&) = delete;
        ~Attempt();

    private:
        friend class SignInThrottle;
        std::weak_ptr<QHash<QString, int>> m_pending;
        QStringList m_keys;
    };

    explicit SignInThrottle(ServerContext& context);

    // Throws ApiError 429 LOGIN_TOO_FREQUENT while password sign-ins to this account from this
    // address are refused; otherwise the attempt counts as under way until it is destroyed.
    Attempt begin(const QString& account, const QHostAddress& address);
    void recordFailure(const QString& account, const QHostAddress& address);
    // A right password clears the account's failures from that address (not the address's own
    // count, which a guesser could otherwise clear with an account of its own).
    void recordSuccess(const QString& account, const QHostAddress& address);
    void reset()
    {
        m_failures.clear();
        // Attempts still being hashed keep pointing at the old table and expire with it.
        m_pending = std::make_shared<QHash<QString, int>>();
    }

private:
    static QString accountKey(const QString& account, const QHostAddress& address);
    static QString addressKey(const QHostAddress& address);
    // Drops the failures that are no longer inside the window.
    void dropOld(QList<qint64>& times) const;
    // The time at which `key` may try again, or 0 when it may now.
    qint64 refusedUntilMs(const QString& key, qint64 limit);
    void record(const QString& key, qint64 limit);

    ServerContext& m_context;
    qint64 m_maxPerAccount;
    qint64 m_maxPerAddress;
    qint64 m_windowMs;
    QHash<QString, QList<qint64>> m_failures;
    std::shared_ptr<QHash<QString, int>> m_pending = std::make_shared<QHash<QString, int>>();
};

} // namespace localserver
