#pragma once

#include <QJsonObject>

namespace localserver {

// Checks a captcha result that a client sends with a request (the four fields lot_number,
// captcha_output, pass_token and gen_time): it must be a pass that this server's verification
// page issued, unused and not expired. A checked pass is used up.
class CaptchaPassVerifier {
public:
    virtual ~CaptchaPassVerifier() = default;

    // Throws ApiError INVALID_CAPTCHA (400) when the fields are not such a pass.
    virtual void consumePass(const QJsonObject& fields) = 0;
};

} // namespace localserver
