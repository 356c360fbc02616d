/*
 * Converts a captcha result between the SDK's JSON object, the four text fields and the JSON
 * object made from them. Reading goes field by field through a helper that first rejects absent
 * values, then converts what is left to text and rejects blanks. The first bad field ends the
 * reading with an exception, so no half-filled result comes out.
 */
#include "core/captcha/geetest_captcha_result.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

QString readField(const QJsonObject& result, const QString& key)
{
    const QJsonValue value = result.value(key);
    // This has to come before the conversion: sdkValueText turns null into the text "null", which
    // would pass the check for emptiness.
    if (value.isUndefined() || value.isNull()) {
        throw CaptchaFormatError(
            QStringLiteral("Missing GeeTest captcha field: %1").arg(key).toStdString());
    }
    const QString text = GeetestCaptchaResult::sdkValueText(value).trimmed();
    if (text.isEmpty()) {
        throw CaptchaFormatError(
            QStringLiteral("Empty GeeTest captcha field: %1").arg(key).toStdString());
    }
    return text;
}

} // namespace

QJsonObject GeetestCaptchaResult::toJson() const
{
    return QJsonObject{{QStringLiteral("lot_number"), lotNumber},
                       {QStringLiteral("captcha_output"), captchaOutput},
                       {QStringLiteral("pass_token"), passToken},
                       {QStringLiteral("gen_time"), genTime}};
}

GeetestCaptchaResult GeetestCaptchaResult::fromSdkResult(const QJsonObject& result)
{
    GeetestCaptchaResult parsed;
    parsed.lotNumber = readField(result, QStringLiteral("lot_number"));
    parsed.captchaOutput = readField(result, QStringLiteral("captcha_output"));
    parsed.passToken = readField(result, QStringLiteral("pass_token"));
    parsed.genTime = readField(result, QStringLiteral("gen_time"));
    return parsed;
}

QString GeetestCaptchaResult::sdkValueText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // A whole number is written without exponent or fraction, so 1700000000.0 becomes
        // "1700000000". The bound stays below 2^53, up to which a double holds each integer
        // exactly, and keeps the cast within qint64.
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 9.0e15) {
            return QString::number(static_cast<qint64>(number));
        }
        // Seventeen significant digits are enough to get the same double back; 1.5 still prints as
        // "1.5".
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}
