#pragma once

#include <QString>
#include <QUrl>

namespace captcha {

// How a session talks to the captcha service and what its page looks like.
struct CaptchaConfig {
    // Where the captcha service serves its verification page ("<service>/captcha/v4/page").
    QUrl serviceUrl;
    // "zh", "ru" or "en".
    QString language = QStringLiteral("en");
    // Diagnostics of the SDK itself; both stay off in the program.
    bool debug = false;
    bool log = false;
};

} // namespace captcha
