#pragma once

#include <QString>

#include <optional>

// The tokens of a session answer; without a refresh token the stored one stays.
struct AuthTokens {
    QString accessToken;
    std::optional<QString> refreshToken;

    bool operator==(const AuthTokens& other) const = default;
};
