#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <stdexcept>

// A captcha result that is missing a field or has an empty one.
class CaptchaFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The four fields of a passed verification that the backend checks.
struct GeetestCaptchaResult {
    QString lotNumber;
    QString captchaOutput;
    QString passToken;
    QString genTime;

    // "lot_number", "captcha_output", "pass_token", "gen_time".
    QJsonObject toJson() const;

    // Each field is the SDK's value as text, trimmed. Throws CaptchaFormatError "Missing GeeTest
    // captcha field: <key>" for a missing (or null) key and "Empty GeeTest captcha field: <key>"
    // for an empty text.
    static GeetestCaptchaResult fromSdkResult(const QJsonObject& result);

    // An SDK value as text: a text as it is, a number without a needless fraction, a boolean as
    // "true" or "false", anything else as JSON.
    static QString sdkValueText(const QJsonValue& value);

    bool operator==(const GeetestCaptchaResult& other) const = default;
};
