/*
 * Builds answers: ok and error go through envelope, which serialises the three fields and passes
 * the bytes to raw, where headers and stream keep their defaults.
 */
#include "localserver/http/api_response.h"

#include <QJsonDocument>

namespace localserver {

ApiResponse ApiResponse::ok(const QJsonObject& data)
{
    return envelope(200, QStringLiteral("OK"), QStringLiteral("ok"), data);
}

ApiResponse ApiResponse::error(int status, const QString& code, const QString& message,
                               const QJsonValue& data)
{
    return envelope(status, code, message, data);
}

ApiResponse ApiResponse::raw(int status, const QByteArray& contentType, const QByteArray& body)
{
    ApiResponse response;
    response.status = status;
    response.contentType = contentType;
    response.body = body;
    return response;
}

ApiResponse ApiResponse::envelope(int status, const QString& code, const QString& message,
                                  const QJsonValue& data)
{
    // QJsonObject sorts its keys, so ok() with no data is sent as
    // {"code":"OK","data":{},"message":"ok"}.
    const QJsonObject envelope{
        {QStringLiteral("code"), code},
        {QStringLiteral("message"), message},
        {QStringLiteral("data"), data},
    };
    return raw(status, kJsonContentType, QJsonDocument(envelope).toJson(QJsonDocument::Compact));
}

bool ApiResponse::isJson() const
{
    // A prefix test, so a charset parameter after the type does not matter.
    return contentType.startsWith("application/json");
}

} // namespace localserver
