#pragma once

#include <QByteArray>
#include <QString>

namespace localserver {

// Unguessable values from the system's secure random source, and their safe handling.
class SecretTokens {
public:
    // `bytes` random bytes as base64url without padding: only [A-Za-z0-9_-].
    static QString urlSafe(int bytes);
    // `count` decimal digits, each uniformly drawn.
    static QString digits(int count);
    // Lower-case hex SHA-256 of the text, the form in which tokens are stored.
    static QString sha256Hex(const QByteArray& text);
    // Compares in a time that does not depend on where the texts differ.
    static bool equals(const QByteArray& a, const QByteArray& b);
};

} // namespace localserver
