#pragma once

#include <QString>

#include <optional>

namespace objectstorage {

// A failure on this side (no connection, a file that cannot be read...).
struct ClientError {
    QString message;
    QString toString() const { return message; }
};

// The storage's refusal: its HTTP status, code and message.
struct ServiceError {
    int statusCode = 0;
    QString code;
    QString message;
    QString toString() const;
};

// How an upload ended: success, or a client-side and/or a service-side error.
struct UploadResult {
    bool succeeded = false;
    std::optional<ClientError> clientError;
    std::optional<ServiceError> serviceError;
};

} // namespace objectstorage
