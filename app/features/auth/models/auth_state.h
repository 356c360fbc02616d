#pragma once

#include "features/auth/models/auth_status.h"
#include "features/auth/models/auth_user.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// The session state that the auth holder publishes. Immutable: every change builds a whole new
// state, so a field not given is absent in it. The user is present exactly when the status is
// authenticated; the error key is the message key of the last failed sign-in or registration, and
// the retry time when the backend said how long to wait (milliseconds since the epoch).
class AuthState {
    Q_GADGET
    Q_PROPERTY(AuthStatus status READ status)
    Q_PROPERTY(bool hasUser READ hasUser)
    Q_PROPERTY(AuthUser user READ userOrEmpty)
    Q_PROPERTY(QString errorKey READ errorKeyOrEmpty)

public:
    // The initial state: loading, no user, no key.
    AuthState() = default;

    static AuthState loading() { return AuthState(); }
    static AuthState authenticated(AuthUser user);
    static AuthState unauthenticated(std::optional<QString> errorKey = std::nullopt,
                                     std::optional<qint64> retryAtMs = std::nullopt);

    AuthStatus status() const { return m_status; }
    const std::optional<AuthUser>& user() const { return m_user; }
    const std::optional<QString>& errorKey() const { return m_errorKey; }
    const std::optional<qint64>& retryAtMs() const { return m_retryAtMs; }

    bool hasUser() const { return m_user.has_value(); }
    AuthUser userOrEmpty() const { return m_user.value_or(AuthUser()); }
    QString errorKeyOrEmpty() const { return m_errorKey.value_or(QString()); }

    bool operator==(const AuthState& other) const = default;

private:
    AuthStatus m_status = AuthStatus::loading;
    std::optional<AuthUser> m_user;
    std::optional<QString> m_errorKey;
    std::optional<qint64> m_retryAtMs;
};

Q_DECLARE_METATYPE(AuthState)
