/*
 * Carries a failure from where it is thrown to the response: the factories fix the status, and for
 * some kinds the code, and toResponse builds the answer.
 */
#include "localserver/http/api_error.h"

#include <QJsonObject>

namespace localserver {

// The base class is initialised first, so code and message are still whole when what() is
// composed, for example "NOT_FOUND: no such favorite", and are moved only afterwards.
ApiError::ApiError(int status, QString code, QString message)
    : std::runtime_error(QString(code + QStringLiteral(": ") + message).toStdString())
    , m_status(status)
    , m_code(std::move(code))
    , m_message(std::move(message))
{}

ApiResponse ApiError::toResponse() const
{
    // A negative value stands for no retry time; 0 is a real one and is sent.
    if (m_retryAfterSeconds < 0)
        return ApiResponse::error(m_status, m_code, m_message);
    ApiResponse response = ApiResponse::error(
        m_status, m_code, m_message,
        QJsonObject{{QStringLiteral("retry_after_seconds"), m_retryAfterSeconds}});
    response.headers.append({"Retry-After", QByteArray::number(m_retryAfterSeconds)});
    return response;
}

// Changes a copy, so the call can be chained onto a factory's result and thrown directly.
ApiError ApiError::withRetryAfter(qint64 seconds) const
{
    ApiError copy = *this;
    copy.m_retryAfterSeconds = seconds;
    return copy;
}

ApiError ApiError::invalidRequest(const QString& message)
{
    return ApiError(400, QStringLiteral("INVALID_REQUEST"), message);
}

ApiError ApiError::unauthorized(const QString& message)
{
    return ApiError(401, QStringLiteral("UNAUTHORIZED"), message);
}

ApiError ApiError::forbidden(const QString& message)
{
    return ApiError(403, QStringLiteral("FORBIDDEN"), message);
}

ApiError ApiError::notFound(const QString& code, const QString& message)
{
    return ApiError(404, code, message);
}

ApiError ApiError::conflict(const QString& code, const QString& message)
{
    return ApiError(409, code, message);
}

ApiError ApiError::internal(const QString& message)
{
    return ApiError(500, QStringLiteral("INTERNAL_ERROR"), message);
}

} // namespace localserver
