#pragma once

#include "features/auth/models/auth_tokens.h"
#include "features/auth/models/auth_user.h"

#include <QJsonObject>

// A signed-in session as the backend hands it out: the user and the tokens.
struct AuthSession {
    AuthUser user;
    AuthTokens tokens;

    // The data of a session answer: "user" (object) and "access_token" (text) required;
    // "refresh_token", "token_type", "expires_at" (texts) and "expires_in" (an integer) optional.
    // Throws JsonDecodeError for a missing required key or any of them of another type.
    static AuthSession fromJson(const QJsonObject& data);

    bool operator==(const AuthSession& other) const = default;
};
