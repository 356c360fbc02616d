#pragma once

#include "core/state/provider.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class SecureStore;

// The access and refresh tokens of the signed-in session, in the system's secure credential
// store only ("access_token", "refresh_token"). Store failures reach the caller.
class TokenStorage final {
public:
    explicit TokenStorage(SecureStore& store);

    QCoro::Task<std::optional<QString>> readAccessToken();
    QCoro::Task<std::optional<QString>> readRefreshToken();

    // Writes the access token, then the refresh token when one is given: without one the
    // stored refresh token stays.
    QCoro::Task<void> saveTokens(QString accessToken, std::optional<QString> refreshToken);

    // Removes the access token, then the refresh token.
    QCoro::Task<void> clear();

private:
    SecureStore& m_store;
};

extern const Provider<TokenStorage> tokenStorageProvider;
