/*
 * Turns passwords into self-describing hash texts and checks passwords against them. Hashing draws
 * a salt, derives a key and formats both with the iteration count; verifying parses that text,
 * derives again with the stored salt and count, and compares the keys. The asynchronous forms take
 * the same path but await the derivation from a pool with a single thread.
 */
#include "localserver/accounts/password_hasher.h"

#include "localserver/core/secret_tokens.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QPromise>
#include <QRandomGenerator>
#include <QStringList>
#include <QThreadPool>

#include <memory>

namespace localserver {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
const QString kScheme = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QByteArray& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt,
                                              iterations, kKeyBytes);
}

// One thread for every derivation: sign-ins wait their turn there instead of stopping the event
// loop, and a burst of them cannot take more than one core.
QThreadPool& hashingThread()
{
    // Made on first use and not deleted, so no destructor waits for running derivations when the
    // process exits.
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool();
        created->setMaxThreadCount(1);
        created->setObjectName(QStringLiteral("password hashing"));
        return created;
    }();
    return *pool;
}

QFuture<QByteArray> deriveOnWorker(QByteArray password, QByteArray salt, int iterations)
{
    // QPromise can be moved but not copied, while a std::function needs a copyable callable, so
    // the lambda holds the promise through a shared pointer. That also keeps it alive until the
    // worker has finished.
    const auto promise = std::make_shared<QPromise<QByteArray>>();
    QFuture<QByteArray> future = promise->future();
    promise->start();
    hashingThread().start(
        [promise, password = std::move(password), salt = std::move(salt), iterations] {
            promise->addResult(derive(password, salt, iterations));
            promise->finish();
        });
    return future;
}

} // namespace

PasswordHasher::PasswordHasher(int iterations)
    : m_iterations(iterations)
{}

QByteArray PasswordHasher::newSalt()
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    for (char& byte : salt)
        byte = char(QRandomGenerator::system()->bounded(256));
    return salt;
}

// The base64 alphabet has no dollar sign, so parse can split the text without escaping. A 16-byte
// salt takes 24 characters and a 32-byte key 44.
QString PasswordHasher::format(int iterations, const QByteArray& salt, const QByteArray& key)
{
    return QStringList{kScheme, QString::number(iterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(key.toBase64())}
        .join(QLatin1Char('$'));
}

// Gives nullopt for anything format could not have written: another scheme, a part count other
// than four, an iteration count that is below 1 or does not fit an int, an empty salt, or a key
// that is not 32 bytes.
std::optional<PasswordHasher::Stored> PasswordHasher::parse(const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != kScheme)
        return std::nullopt;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1)
        return std::nullopt;
    Stored parsed{iterations, QByteArray::fromBase64(parts.at(2).toLatin1()),
                  QByteArray::fromBase64(parts.at(3).toLatin1())};
    if (parsed.salt.isEmpty() || parsed.key.size() != kKeyBytes)
        return std::nullopt;
    return parsed;
}

QString PasswordHasher::hash(const QString& password) const
{
    const QByteArray salt = newSalt();
    return format(m_iterations, salt, derive(password.toUtf8(), salt, m_iterations));
}

// Uses the iteration count from the stored text, not m_iterations; a malformed text counts as a
// wrong password.
bool PasswordHasher::verify(const QString& password, const QString& stored) const
{
    const std::optional<Stored> parsed = parse(stored);
    return parsed && SecretTokens::equals(
                         derive(password.toUtf8(), parsed->salt, parsed->iterations), parsed->key);
}

// The texts come by value because the coroutine may outlive the caller's strings. After the wait
// it reads its own locals and no member.
QCoro::Task<QString> PasswordHasher::hashAsync(QString password) const
{
    const int iterations = m_iterations;
    const QByteArray salt = newSalt();
    QFuture<QByteArray> derived = deriveOnWorker(password.toUtf8(), salt, iterations);
    const QByteArray key = co_await derived;
    co_return format(iterations, salt, key);
}

QCoro::Task<bool> PasswordHasher::verifyAsync(QString password, QString stored) const
{
    const std::optional<Stored> parsed = parse(stored);
    if (!parsed)
        co_return false;
    QFuture<QByteArray> derived =
        deriveOnWorker(password.toUtf8(), parsed->salt, parsed->iterations);
    const QByteArray key = co_await derived;
    co_return SecretTokens::equals(key, parsed->key);
}

} // namespace localserver
