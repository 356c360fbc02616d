/*
 * Drives the send-code button through three phases: ready, sending and counting down. sendCode
 * validates the input and starts requestCode, which awaits the captcha and then the backend; the
 * number of seconds the backend returns feeds startCountdown. canSend depends on both m_sending
 * and m_countdown, so each change to them is followed by buttonChanged. The coroutine checks its
 * QPointer after each await, since the field may be gone by then.
 */
#include "features/auth/presentation/widgets/verification_code_field_state.h"

#include "app_engine.h"
#include "core/captcha/obtain_captcha_result.h"
#include "core/l10n/app_locales.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "features/auth/models/auth_exception.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/auth/utils/phone_countries.h"
#include "features/auth/utils/validate_phone_field.h"

#include <QPointer>

namespace {

// Shorter than any number with its country code.
constexpr int kShortestPhone = 8;

} // namespace

VerificationCodeFieldState::VerificationCodeFieldState(QObject* parent)
    : QObject(parent)
{
    m_countdownTimer.setInterval(1000);
    connect(&m_countdownTimer, &QTimer::timeout, this, [this] {
        // A count of 2 becomes 1 on one tick and 0 on the next, where the timer stops and the
        // button is free again.
        if (m_countdown > 1) {
            --m_countdown;
        } else {
            m_countdownTimer.stop();
            m_countdown = 0;
        }
        Q_EMIT buttonChanged();
    });
}

VerificationCodeFieldState::~VerificationCodeFieldState() = default;

void VerificationCodeFieldState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void VerificationCodeFieldState::attach(ProviderContainer& container)
{
    m_container = &container;
    // The button text is built on reading, so a language change only has to signal that it should
    // be read again. Holding the subscription in a member ties it to this field.
    m_locale = container.listen(localeProvider, [this] { Q_EMIT buttonChanged(); });
    Q_EMIT buttonChanged();
}

const AppLocalizations& VerificationCodeFieldState::texts() const
{
    // Before a container is attached there is no locale to read, so the text falls back to
    // English.
    return lookupAppLocalizations(m_container ? m_container->read(localeProvider).state()
                                              : AppLocales::english());
}

QString VerificationCodeFieldState::buttonText() const
{
    if (m_countdown == 0) {
        return texts().text(QStringLiteral("authSendCode"));
    }
    return texts().text(QStringLiteral("authCountdownSeconds")).arg(m_countdown);
}

void VerificationCodeFieldState::sendCode()
{
    // Drops taps during a request or countdown, and guarantees requestCode a container to
    // dereference.
    if (!canSend() || !m_container) {
        return;
    }
    const QString phoneError = validatePhoneField(texts(), m_countryCode, m_phone);
    if (!phoneError.isEmpty()) {
        Q_EMIT toastError(phoneError);
        return;
    }
    requestCode();
}

QCoro::Task<void> VerificationCodeFieldState::requestCode()
{
    QPointer self(this);
    ProviderContainer& container = *m_container;
    // Phone and scene are copied before the awaits, so edits made while the captcha is open do not
    // alter this request.
    const QString phone = phone_countries::buildE164(m_countryCode, m_phone);
    if (phone.size() < kShortestPhone) {
        Q_EMIT toastError(texts().text(QStringLiteral("authPhoneFirst")));
        co_return;
    }
    // Set before the first await, so a second tap finds canSend false. From here no path may leave
    // without reaching the reset at the end.
    m_sending = true;
    Q_EMIT buttonChanged();
    const QString scene = m_scene;
    // Named before the await: GCC 12 destroys the captures of a lambda written inside a co_await
    // expression twice, which here would drop this object's guard count once too often and
    // leave the guards of every QPointer to it on freed memory.
    const std::function<void(const QString&)> showMessage = [self](const QString& message) {
        if (self) {
            Q_EMIT self->toastError(message);
        }
    };
    try {
        QCoro::Task<std::optional<GeetestCaptchaResult>> verifying =
            obtainCaptchaResult(container, container.read(localeProvider).state(), showMessage);
        const std::optional<GeetestCaptchaResult> captcha = co_await std::move(verifying);
        // Without a captcha result no code is requested and no message is added here; control
        // falls through to the reset.
        if (captcha && self) {
            const int wait = co_await container.read(authProvider)
                                 .sendPhoneVerificationCode(phone, *captcha, scene);
            if (self) {
                // The countdown starts while m_sending is still true, so a positive wait leaves no
                // moment in which canSend is true.
                startCountdown(wait);
                Q_EMIT toastSuccess(texts().text(QStringLiteral("authCodeSent")));
            }
        }
    } catch (const AuthException& error) {
        if (self) {
            Q_EMIT toastError(texts().errorMessage(error.messageKey()));
        }
    } catch (const std::exception&) {
        if (self) {
            Q_EMIT toastError(texts().text(QStringLiteral("authSignInFailed")));
        }
    }
    // Reached after success, a caught failure or a missing captcha, so the button does not stay
    // stuck in sending.
    if (self) {
        m_sending = false;
        Q_EMIT buttonChanged();
    }
}

void VerificationCodeFieldState::startCountdown(int seconds)
{
    m_countdownTimer.stop();
    // A zero or negative wait becomes 0 and leaves the timer off, so another code may be requested
    // at once.
    m_countdown = seconds > 0 ? seconds : 0;
    if (m_countdown > 0) {
        m_countdownTimer.start();
    }
    Q_EMIT buttonChanged();
}
