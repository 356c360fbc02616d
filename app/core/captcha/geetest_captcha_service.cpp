/*
 * Runs captcha verifications on one reused SDK session and hands each outcome to the coroutine
 * that waits for it. verify() stores a pending completion, shows the captcha and suspends; the
 * session's handlers or the time limit then complete that object, which resumes the coroutine to
 * return the result or throw. The pending completion is the state shared by both sides, so it must
 * be in place before the captcha is shown.
 */
#include "core/captcha/geetest_captcha_service.h"

#include "core/captcha/captcha_exception.h"
#include "core/captcha/captcha_result_event.h"
#include "core/captcha/captcha_verification_presenter.h"
#include "core/captcha/pending_verification.h"
#include "core/config/app_config.h"
#include "core/logger/app_logger.h"
#include "core/network/json_text.h"
#include "core/state/provider_container.h"
#include "sdk/captcha/captcha_session.h"

#include <QCoroSignal>
#include <QPointer>

namespace {

std::unique_ptr<GeetestCaptchaService> createGeetestCaptchaService(Ref& ref)
{
    // The factory may run long after this function, so it keeps a QPointer: a presenter destroyed
    // by then gives the session a null pointer instead of a dangling one.
    QPointer<CaptchaVerificationPresenter> presenter =
        &ref.read(captchaVerificationPresenterProvider);
    return std::make_unique<GeetestCaptchaService>(
        AppConfig::geetestCaptchaId(),
        [presenter](const QString& captchaId, const QString& language) {
            captcha::CaptchaConfig config;
            config.serviceUrl = QUrl(AppConfig::apiBaseUrl());
            config.language = language;
            config.debug = false;
            config.log = false;
            return std::make_unique<captcha::CaptchaSession>(captchaId, config, presenter.data());
        });
}

} // namespace

const Provider<GeetestCaptchaService>
    geetestCaptchaServiceProvider(QStringLiteral("geetestCaptchaService"),
                                  createGeetestCaptchaService);

GeetestCaptchaService::GeetestCaptchaService(QString captchaId, SessionFactory sessionFactory,
                                             std::chrono::milliseconds timeLimit, QObject* parent)
    : QObject(parent)
    , m_captchaId(std::move(captchaId))
    , m_makeSession(std::move(sessionFactory))
    , m_timeLimit(timeLimit)
{
    // The language here is only a start value, since verify() configures the session with the
    // requested one before showing it.
    if (!m_captchaId.isEmpty()) {
        makeSession(QStringLiteral("en"));
    }
}

GeetestCaptchaService::~GeetestCaptchaService() = default;

QString GeetestCaptchaService::sdkLanguage(const QString& languageCode)
{
    // The match is exact, so "zh" stays while "zh_CN" becomes "en".
    if (languageCode == QLatin1String("zh") || languageCode == QLatin1String("ru")) {
        return languageCode;
    }
    return QStringLiteral("en");
}

void GeetestCaptchaService::makeSession(const QString& language)
{
    m_session = m_makeSession(m_captchaId, language);
    // The handlers are stored in the session and check this pointer, so an event that arrives
    // after the service is gone does nothing.
    QPointer self(this);
    m_session->registerHandlers({
        .onShown = [] { AppLogger::d(QStringLiteral("GeeTest captcha shown")); },
        .onResult =
            [self](const QJsonObject& event) {
                if (self) {
                    self->onResult(event);
                }
            },
        .onError =
            [self](const QJsonObject& event) {
                if (self) {
                    self->onError(event);
                }
            },
    });
}

// The language code is taken by value because the coroutine must not depend on the caller's
// string. As in any coroutine, the exceptions thrown here reach the caller when it awaits the
// task.
QCoro::Task<GeetestCaptchaResult> GeetestCaptchaService::verify(QString languageCode)
{
    QPointer self(this);
    if (m_captchaId.isEmpty()) {
        throw CaptchaException(QStringLiteral("errorCaptchaUnavailable"));
    }
    // A completed verification whose coroutine has not cleaned up yet does not block a new one.
    if (m_pending && !m_pending->isCompleted()) {
        throw CaptchaException(QStringLiteral("errorCaptchaFailed"));
    }
    const QString language = sdkLanguage(languageCode);
    if (!m_session) {
        makeSession(language);
    } else {
        m_session->configure(QJsonObject{{QStringLiteral("language"), language}});
    }

    // The coroutine shares ownership, so the completion and its timer survive even if the service
    // is destroyed during the wait.
    const auto pending = std::make_shared<PendingVerification>(m_timeLimit);
    m_pending = pending;
    m_session->showVerification();
    // The SDK may answer inside showVerification(). The completed signal has then already been
    // emitted, and waiting for it now would never end.
    if (!pending->isCompleted()) {
        co_await qCoro(pending.get(), &PendingVerification::completed);
    }
    // Late SDK events find no pending verification and are ignored.
    if (self && m_pending == pending) {
        m_pending.reset();
    }
    // After the wait only the local completion is read, because the service itself may no longer
    // exist.
    if (!pending->result()) {
        throw CaptchaException(pending->failureKey());
    }
    co_return *pending->result();
}

void GeetestCaptchaService::onResult(const QJsonObject& event)
{
    const CaptchaResultEvent read = CaptchaResultEvent::read(event);
    switch (read.kind) {
    case CaptchaResultEvent::Kind::Waiting:
        AppLogger::d(QStringLiteral("GeeTest captcha result status=") + read.status);
        break;
    case CaptchaResultEvent::Kind::Passed:
        AppLogger::i(QStringLiteral("GeeTest captcha verified"));
        // An event can come when nothing is pending. When something is, the Passed kind is what
        // guarantees that the result dereferenced here has a value.
        if (m_pending) {
            m_pending->succeed(*read.result);
        }
        break;
    case CaptchaResultEvent::Kind::Failed:
        AppLogger::e(QStringLiteral("Invalid GeeTest captcha result"), read.formatError);
        failPending();
        break;
    }
}

void GeetestCaptchaService::onError(const QJsonObject& event)
{
    AppLogger::w(QStringLiteral("GeeTest captcha error: ") + json_text::serialize(event));
    failPending();
}

void GeetestCaptchaService::failPending()
{
    if (m_pending) {
        m_pending->fail(QStringLiteral("errorCaptchaFailed"));
    }
}
