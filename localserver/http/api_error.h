#pragma once

#include "localserver/http/api_response.h"

#include <QString>

#include <stdexcept>

namespace localserver {

// A failure with its place in the envelope: thrown anywhere inside a handler, it becomes the
// answer {"code", "message", "data": null} with its HTTP status.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, QString code, QString message);

    int status() const { return m_status; }
    QString code() const { return m_code; }
    QString message() const { return m_message; }
    ApiResponse toResponse() const;
    // The same failure telling the client when to try again: a Retry-After header and
    // "retry_after_seconds" in the envelope's data.
    ApiError withRetryAfter(qint64 seconds) const;

    static ApiError invalidRequest(const QString& message);
    static ApiError unauthorized(const QString& message = QStringLiteral("unauthorized"));
    static ApiError forbidden(const QString& message = QStringLiteral("forbidden"));
    static ApiError notFound(const QString& code, const QString& message);
    static ApiError conflict(const QString& code, const QString& message);
    static ApiError internal(const QString& message = QStringLiteral("internal error"));

private:
    int m_status;
    QString m_code;
    QString m_message;
    qint64 m_retryAfterSeconds = -1;
};

} // namespace localserver
