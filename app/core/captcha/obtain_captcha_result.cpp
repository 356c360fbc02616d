/*
 * Wraps one verification for a page: every captcha failure becomes a localized message and an
 * empty result. Without a captcha id the message is shown at once and the service is not asked to
 * verify.
 */
#include "core/captcha/obtain_captcha_result.h"

#include "core/captcha/captcha_exception.h"
#include "core/captcha/geetest_captcha_service.h"
#include "core/l10n/app_localizations.h"
#include "core/state/provider_container.h"

QCoro::Task<std::optional<GeetestCaptchaResult>>
obtainCaptchaResult(ProviderContainer& container, QLocale locale,
                    std::function<void(const QString& message)> showMessage)
{
    const AppLocalizations& texts = lookupAppLocalizations(locale);
    GeetestCaptchaService& service = container.read(geetestCaptchaServiceProvider);
    if (service.captchaId().isEmpty()) {
        showMessage(texts.text(QStringLiteral("captchaUnavailable")));
        co_return std::nullopt;
    }
    try {
        // The await has to stay inside the try block, because the exception of verify() surfaces
        // here and not at the call.
        co_return co_await service.verify(texts.languageCode());
    } catch (const CaptchaException& error) {
        showMessage(texts.errorMessage(error.messageKey()));
    }
    co_return std::nullopt;
}
