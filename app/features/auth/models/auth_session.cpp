/*
 * Decodes a session answer and rejects it as a whole when a field has the wrong type, even a field
 * that the session does not keep.
 */
#include "features/auth/models/auth_session.h"

#include "core/network/json_decode_error.h"
#include "core/network/json_fields.h"

#include <QJsonValue>

#include <cmath>

namespace {

void requireOptionalInteger(const QJsonObject& data, const QString& key)
{
    const QJsonValue value = data.value(key);
    if (value.isUndefined() || value.isNull()) {
        return;
    }
    // 3600 passes; 3600.5 fails the comparison with its truncated value, and the text "3600" is
    // not a number at all.
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || !std::isfinite(number) || number != std::trunc(number)) {
        throw JsonDecodeError(QStringLiteral("\"%1\" is not an integer").arg(key).toStdString());
    }
}

} // namespace

AuthSession AuthSession::fromJson(const QJsonObject& data)
{
    using namespace json_fields;
    const std::optional<QJsonObject> user = optionalObject(data, u"user");
    if (!user) {
        throw JsonDecodeError("\"user\" is missing");
    }
    AuthSession session;
    session.tokens.accessToken = requiredString(data, u"access_token");
    session.tokens.refreshToken = optionalString(data, u"refresh_token");
    // The results of these calls are dropped on purpose: they only check the types.
    optionalString(data, u"token_type");
    optionalString(data, u"expires_at");
    requireOptionalInteger(data, QStringLiteral("expires_in"));
    session.user = AuthUser::fromJson(*user);
    return session;
}
