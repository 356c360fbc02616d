/*
 * Gives a failed message operation a text form that is built once at construction, and picks the
 * log level by rethrowing the stored failure to learn its type.
 */
#include "features/chat/models/chat_message_exception.h"

#include "core/logger/app_logger.h"

// The last initializer calls toString(), which reads m_code and m_message, so m_what must stay
// declared after both.
ChatMessageException::ChatMessageException(int code, QString message)
    : m_code(code)
    , m_message(std::move(message))
    , m_what(toString().toUtf8())
{}

QString ChatMessageException::toString() const
{
    return QStringLiteral("ChatMessageException(%1, %2)").arg(m_code).arg(m_message);
}

void logChatMessageFailure(const QString& message, const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ChatMessageException& error) {
        AppLogger::w(message, error);
    } catch (...) {
        AppLogger::e(message, failure);
    }
}
