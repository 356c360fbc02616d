#pragma once

#include "core/captcha/geetest_captcha_result.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// What a result event of the captcha SDK says: nothing yet (a status other than "1"; the number
// 1 counts as "1"), a passed verification with its four fields, or a failure (no "result"
// object, or a field missing or empty).
struct CaptchaResultEvent {
    enum class Kind { Waiting, Passed, Failed };

    Kind kind = Kind::Waiting;
    QString status;
    std::optional<GeetestCaptchaResult> result;
    // Why the result could not be read, when it could not.
    QString formatError;

    static CaptchaResultEvent read(const QJsonObject& event);
};
