#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The body of every backend answer: {"code", "message", "data"}.
struct ApiEnvelope {
    QString code;                    // "" when absent or null
    QString message;                 // "" when absent or null
    std::optional<QJsonObject> data; // absent when the member is absent or null

    bool isOk() const { return code == QLatin1String("OK"); }

    // Throws JsonDecodeError when `code` or `message` is not a text or `data` is not an object.
    static ApiEnvelope fromJson(const QJsonObject& json);

    // The data of a successful answer ("OK" with data), whatever the HTTP status; otherwise
    // throws ApiException with the backend's code (or "HTTP_ERROR"), its message (or
    // "request failed") and `statusCode`.
    QJsonObject dataOrThrow(int statusCode) const;
};
