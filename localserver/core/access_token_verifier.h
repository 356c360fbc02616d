#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace localserver {

// Resolves a bearer access token to its user; the accounts area provides it to the service
// registry. Nothing when the token is unknown, expired or revoked.
class AccessTokenVerifier {
public:
    virtual ~AccessTokenVerifier() = default;
    virtual std::optional<QString> userIdForAccessToken(const QByteArray& token) = 0;
};

} // namespace localserver
