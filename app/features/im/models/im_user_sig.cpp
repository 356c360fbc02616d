/*
 * Decodes the backend's sign-in record and checks it strictly, so that a wrong type or a missing
 * required field ends in JsonDecodeError and not in a half-filled record. Integers go through
 * optionalInteger here, texts through the json_fields helpers.
 */
#include "features/im/models/im_user_sig.h"

#include "core/network/json_decode_error.h"
#include "core/network/json_fields.h"

#include <QJsonValue>

#include <cmath>

namespace {

// Integers beyond 2^53 are not exact in JSON numbers; such a value is no id or duration.
constexpr double kLargestExactInteger = 9007199254740992.0;

std::optional<qint64> optionalInteger(const QJsonObject& data, const QString& key)
{
    const QJsonValue value = data.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    // NaN stands in for a value that is not a number. The range test keeps the cast below within
    // what qint64 can hold.
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || !std::isfinite(number) || number != std::trunc(number) ||
        std::abs(number) > kLargestExactInteger) {
        throw JsonDecodeError(QStringLiteral("\"%1\" is not an integer").arg(key).toStdString());
    }
    return static_cast<qint64>(number);
}

} // namespace

ImUserSig ImUserSig::fromJson(const QJsonObject& data)
{
    using namespace json_fields;
    ImUserSig record;
    const std::optional<qint64> appId = optionalInteger(data, QStringLiteral("sdk_app_id"));
    // Absent, null, 0 and negative ids all end in the same error; expires_in below has no such
    // lower bound.
    if (!appId || *appId < 1) {
        throw JsonDecodeError("\"sdk_app_id\" is missing or below 1");
    }
    record.sdkAppId = *appId;
    record.userId = requiredString(data, u"user_id");
    record.userSig = requiredString(data, u"user_sig");
    record.expiresIn = optionalInteger(data, QStringLiteral("expires_in"));
    record.expiresAt = optionalString(data, u"expires_at");
    return record;
}
