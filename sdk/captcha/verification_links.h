#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace captcha {

// The addresses of one verification: the page the user solves, and the address the page goes to
// when it is done. The done address carries the outcome in its fragment, which never reaches a
// server, so the pass fields stay out of every request log.
namespace verification_links {

// "<service>/captcha/v4/page?captcha_id=<id>&lang=<language>".
QUrl pageUrl(const QUrl& serviceUrl, const QString& captchaId, const QString& language);

// Whether `url` is the done address of this service (same scheme, host, port and path).
bool isDoneUrl(const QUrl& serviceUrl, const QUrl& url);

// The outcome a done address carries.
struct Outcome {
    // The four result fields when the user passed, as texts.
    std::optional<QJsonObject> result;
    // The error object ("code", "msg") when the page gave up or the user closed it.
    std::optional<QJsonObject> error;
};

// The outcome of a done address; an address without result fields or error is an error with
// the code "invalid_outcome".
Outcome readOutcome(const QUrl& doneUrl);

} // namespace verification_links
} // namespace captcha
