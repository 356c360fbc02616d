/*
 * Reduces exceptions and strings to text at construction, so a record never refers to an exception
 * object that may be gone.
 */
#include "core/logger/log_error.h"

LogError::LogError(const std::exception& error)
    : m_text(QString::fromUtf8(error.what()))
{}

LogError::LogError(const std::exception_ptr& error)
{
    // A null pointer leaves the error unset, whereas an empty text counts as set.
    if (!error) {
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        m_text = QString::fromUtf8(thrown.what());
    } catch (...) {
        m_text = QStringLiteral("unknown error");
    }
}

LogError::LogError(const QString& text)
    : m_text(text)
{}

LogError::LogError(const char* text)
    : m_text(QString::fromUtf8(text))
{}
