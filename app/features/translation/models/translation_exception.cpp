/*
 * Keeps the message key as UTF-8 bytes too, so that what() can return a pointer that lives as long
 * as the exception.
 */
#include "features/translation/models/translation_exception.h"

TranslationException::TranslationException(QString messageKey)
    : m_messageKey(std::move(messageKey))
    , m_what(m_messageKey.toUtf8())
{}
