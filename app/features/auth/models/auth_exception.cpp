#include "features/auth/models/auth_exception.h"

AuthException::AuthException(QString messageKey)
    : m_messageKey(std::move(messageKey))
    , m_what(("AuthException: " + m_messageKey).toUtf8())
{}
