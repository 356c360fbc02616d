/*
 * Turns a parsed body into either its data object or an ApiException; the HTTP status has no say
 * in which, it is just carried in the exception.
 */
#include "core/network/api_envelope.h"

#include "core/network/api_exception.h"
#include "core/network/json_fields.h"

ApiEnvelope ApiEnvelope::fromJson(const QJsonObject& json)
{
    ApiEnvelope envelope;
    envelope.code = json_fields::optionalString(json, u"code").value_or(QString());
    envelope.message = json_fields::optionalString(json, u"message").value_or(QString());
    envelope.data = json_fields::optionalObject(json, u"data");
    return envelope;
}

QJsonObject ApiEnvelope::dataOrThrow(int statusCode) const
{
    // Code "OK" without data falls through to the throw as well, and the exception then keeps "OK"
    // as its code.
    if (isOk() && data) {
        return *data;
    }
    throw ApiException(code.isEmpty() ? QStringLiteral("HTTP_ERROR") : code,
                       message.isEmpty() ? QStringLiteral("request failed") : message, statusCode,
                       data.value_or(QJsonObject()));
}
