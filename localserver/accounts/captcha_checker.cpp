/*
 * Decides whether the captcha part of a request is acceptable; check() returns normally if it is
 * and throws an ApiError if not. The steps run from cheap to final: the outage switch, the shape
 * of the fields, the forced failure of development mode, and last the pass itself. The two
 * switches come from the settings and are read at construction and on every reset().
 */
#include "localserver/accounts/captcha_checker.h"

#include "localserver/captcha/captcha_pass_verifier.h"
#include "localserver/core/server_context.h"
#include "localserver/http/api_error.h"

#include <QJsonObject>

namespace localserver {

namespace {

constexpr qsizetype kMaxFieldLength = 2048;

[[noreturn]] void invalidCaptcha(const QString& message)
{
    throw ApiError(400, QStringLiteral("INVALID_CAPTCHA"), message);
}

} // namespace

CaptchaChecker::CaptchaChecker(ServerContext& context)
    : m_context(context)
{
    reset();
}

void CaptchaChecker::reset()
{
    // Only the exact text "format" turns the pass check off; any other value, a misspelt one
    // included, keeps it on.
    m_unavailable = m_context.settings().boolean(QStringLiteral("captcha_unavailable"), false);
    m_passRequired = m_context.settings().text(QStringLiteral("captcha_check"),
                                               QStringLiteral("pass")) != QLatin1String("format");
}

void CaptchaChecker::check(const QJsonValue& captcha) const
{
    // The outage comes before any look at the input, so even a request without a captcha gets 503
    // here, not 400.
    if (m_unavailable)
        throw ApiError(503, QStringLiteral("CAPTCHA_UNAVAILABLE"),
                       QStringLiteral("captcha service unavailable"));
    if (!captcha.isObject())
        invalidCaptcha(QStringLiteral("captcha is required"));
    const QJsonObject fields = captcha.toObject();
    for (const char* key : {"lot_number", "captcha_output", "pass_token", "gen_time"}) {
        const QJsonValue value = fields.value(QLatin1String(key));
        // Blank text counts as missing, but the length is taken untrimmed: 2048 units pass and
        // 2049 fail.
        if (!value.isString() || value.toString().trimmed().isEmpty() ||
            value.toString().size() > kMaxFieldLength)
            invalidCaptcha(
                QStringLiteral("captcha field %1 is missing or malformed").arg(QLatin1String(key)));
    }
    // This follows the field check, so forcing a failure still takes all four fields filled in.
    if (m_context.devMode() &&
        fields.value(QStringLiteral("lot_number")).toString() == QLatin1String("fail"))
        invalidCaptcha(QStringLiteral("captcha verification failed"));
    // The verifier is looked up on each call, so it may be registered after this object is built.
    // Without one the request is refused, not waved through. consumePass stays last, so a captcha
    // refused above does not use up its pass.
    if (m_passRequired) {
        CaptchaPassVerifier* verifier = m_context.services().find<CaptchaPassVerifier>();
        if (!verifier)
            throw ApiError(503, QStringLiteral("CAPTCHA_UNAVAILABLE"),
                           QStringLiteral("no captcha service"));
        verifier->consumePass(fields);
    }
}

} // namespace localserver
