/*
 * Sorts a captcha event by its status and, for "1", reads the result; malformed results become
 * Failed with a reason instead of an exception.
 */
#include "core/captcha/captcha_result_event.h"

CaptchaResultEvent CaptchaResultEvent::read(const QJsonObject& event)
{
    CaptchaResultEvent read;
    read.status = GeetestCaptchaResult::sdkValueText(event.value(QStringLiteral("status")));
    // Other statuses keep the default kind; the caller has the status text to tell them apart.
    if (read.status != QLatin1String("1")) {
        return read;
    }
    const QJsonValue result = event.value(QStringLiteral("result"));
    if (!result.isObject()) {
        read.kind = Kind::Failed;
        read.formatError = QStringLiteral("the result is not an object");
        return read;
    }
    try {
        read.result = GeetestCaptchaResult::fromSdkResult(result.toObject());
        // Set after the parsing, so Passed implies a complete result.
        read.kind = Kind::Passed;
    } catch (const CaptchaFormatError& error) {
        read.kind = Kind::Failed;
        read.formatError = QString::fromUtf8(error.what());
    }
    return read;
}
