#pragma once

#include <QString>

namespace localserver {

// Salted, slow password hashes: PBKDF2-HMAC-SHA-256 with a random 16-byte salt, stored as
// "pbkdf2-sha256$<iterations>$<salt>$<key>" (base64), so the iteration count can rise later
// without breaking stored hashes. The clear password is never stored or logged.
class PasswordHasher {
public:
    static constexpr int kDefaultIterations = 120000;

    explicit PasswordHasher(int iterations = kDefaultIterations);

    QString hash(const QString& password) const;
    bool verify(const QString& password, const QString& stored) const;

private:
    int m_iterations;
};

} // namespace localserver
