/*
 * Builds the text for what() once and stores it, because what() returns a bare pointer.
 */
#include "core/captcha/captcha_exception.h"

CaptchaException::CaptchaException(QString messageKey)
    : m_messageKey(std::move(messageKey))
    , m_what(("CaptchaException: " + m_messageKey).toUtf8())
{}
