#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace localserver {

// Salted, slow password hashes: PBKDF2-HMAC-SHA-256 with a random 16-byte salt, stored as
// "pbkdf2-sha256$<iterations>$<salt>$<key>" (base64), so the iteration count can rise later
// without breaking stored hashes. The clear password is never stored or logged.
//
// A hash takes a good part of a second by design, so requests hash on a worker thread of their
// own (hashAsync, verifyAsync) while the server's event loop goes on answering; only the key
// derivation runs there, on copies. The blocking forms serve the seeding of demo data.
class PasswordHasher {
public:
    static constexpr int kDefaultIterations = 120000;

    explicit PasswordHasher(int iterations = kDefaultIterations);

    QString hash(const QString& password) const;
    bool verify(const QString& password, const QString& stored) const;

    QCoro::Task<QString> hashAsync(QString password) const;
    QCoro::Task<bool> verifyAsync(QString password, QString stored) const;

private:
    struct Stored {
        int iterations = 0;
        QByteArray salt;
        QByteArray key;
    };
    static std::optional<Stored> parse(const QString& stored);
    static QByteArray newSalt();
    static QString format(int iterations, const QByteArray& salt, const QByteArray& key);

    int m_iterations;
};

} // namespace localserver
