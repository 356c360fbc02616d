#pragma once

#include <QObject>

// The status of the session.
namespace auth_status {
Q_NAMESPACE

enum class AuthStatus { loading, authenticated, unauthenticated };
Q_ENUM_NS(AuthStatus)

} // namespace auth_status

using AuthStatus = auth_status::AuthStatus;
