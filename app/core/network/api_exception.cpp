/*
 * Keeps the parts of one failed call and prepares the what() text, which needs m_what declared
 * after m_code and m_message.
 */
#include "core/network/api_exception.h"

ApiException::ApiException(QString code, QString message, int statusCode, QJsonObject details)
    : m_code(std::move(code))
    , m_message(std::move(message))
    , m_statusCode(statusCode)
    , m_details(std::move(details))
    , m_what(toString().toUtf8())
{}

QString ApiException::toString() const
{
    return m_code + QStringLiteral(": ") + m_message;
}
