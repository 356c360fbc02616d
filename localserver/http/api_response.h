#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class QIODevice;

namespace localserver {

// A complete answer. API answers are envelopes {"code", "message", "data"} in UTF-8 JSON; other
// answers (pages, stored objects) carry their own type and bytes.
struct ApiResponse {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // A large body (a stored object) is read from here piece by piece while the connection
    // drains, instead of being held whole in `body` and in the socket's buffer.
    std::shared_ptr<QIODevice> bodyStream;
    qint64 bodyStreamBytes = 0;

    static constexpr const char* kJsonContentType = "application/json; charset=utf-8";

    // Success: code "OK" with `data` always a JSON object, also when the caller ignores it.
    static ApiResponse ok(const QJsonObject& data = {});
    static ApiResponse error(int status, const QString& code, const QString& message,
                             const QJsonValue& data = QJsonValue::Null);
    static ApiResponse raw(int status, const QByteArray& contentType, const QByteArray& body);

    static ApiResponse envelope(int status, const QString& code, const QString& message,
                                const QJsonValue& data);
    bool isJson() const;
};

} // namespace localserver
