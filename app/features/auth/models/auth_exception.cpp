/*
 * Builds the `what()` text up front, because `what()` returns a pointer into `m_what`.
 */
#include "features/auth/models/auth_exception.h"

AuthException::AuthException(QString messageKey, std::optional<int> retryAfterSeconds)
    : m_messageKey(std::move(messageKey))
    , m_retryAfterSeconds(retryAfterSeconds)
    , m_what(("AuthException: " + m_messageKey).toUtf8())
{}
