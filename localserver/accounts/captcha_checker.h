#pragma once

#include <QJsonValue>

namespace localserver {

class ServerContext;

// The captcha check of phone-code requests: an object whose four fields (lot_number,
// captcha_output, pass_token, gen_time) are non-empty texts and, with the setting
// "captcha_check" at its default "pass", a pass that this server's verification page issued
// (CaptchaPassVerifier, used up by the check); "format" checks the form only. In development
// mode `lot_number` "fail" is refused, and a switch makes every check answer
// CAPTCHA_UNAVAILABLE.
class CaptchaChecker {
public:
    explicit CaptchaChecker(ServerContext& context);

    bool isUnavailable() const { return m_unavailable; }
    void setUnavailable(bool unavailable) { m_unavailable = unavailable; }
    void reset();

    // Throws ApiError CAPTCHA_UNAVAILABLE (503) or INVALID_CAPTCHA (400).
    void check(const QJsonValue& captcha) const;

private:
    ServerContext& m_context;
    bool m_unavailable = false;
    bool m_passRequired = true;
};

} // namespace localserver
