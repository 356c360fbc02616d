#include "localserver/accounts/captcha_checker.h"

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
    m_unavailable = m_context.settings().boolean(QStringLiteral("captcha_unavailable"), false);
}

void CaptchaChecker::check(const QJsonValue& captcha) const
{
    if (m_unavailable)
        throw ApiError(503, QStringLiteral("CAPTCHA_UNAVAILABLE"),
                       QStringLiteral("captcha service unavailable"));
    if (!captcha.isObject())
        invalidCaptcha(QStringLiteral("captcha is required"));
    const QJsonObject fields = captcha.toObject();
    for (const char* key : {"lot_number", "captcha_output", "pass_token", "gen_time"}) {
        const QJsonValue value = fields.value(QLatin1String(key));
        if (!value.isString() || value.toString().trimmed().isEmpty() ||
            value.toString().size() > kMaxFieldLength)
            invalidCaptcha(
                QStringLiteral("captcha field %1 is missing or malformed").arg(QLatin1String(key)));
    }
    if (m_context.devMode() &&
        fields.value(QStringLiteral("lot_number")).toString() == QLatin1String("fail"))
        invalidCaptcha(QStringLiteral("captcha verification failed"));
}

} // namespace localserver
