#include "localserver/http/api_error.h"

namespace localserver {

ApiError::ApiError(int status, QString code, QString message)
    : std::runtime_error(QString(code + QStringLiteral(": ") + message).toStdString())
    , m_status(status)
    , m_code(std::move(code))
    , m_message(std::move(message))
{}

ApiResponse ApiError::toResponse() const
{
    return ApiResponse::error(m_status, m_code, m_message);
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
