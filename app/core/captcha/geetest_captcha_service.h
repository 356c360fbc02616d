#pragma once

#include "core/captcha/geetest_captcha_result.h"
#include "core/state/provider.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace captcha {
class CaptchaSession;
}
class PendingVerification;

// Runs one captcha verification at a time through the captcha SDK and turns its answer into the
// four fields the backend checks. The SDK session is made once, on first need (at once when a
// captcha id is configured), and only changes its language afterwards.
class GeetestCaptchaService final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kTimeLimit{120};

    // Makes the SDK session for the captcha id in a language ("zh", "ru" or "en").
    using SessionFactory = std::function<std::unique_ptr<captcha::CaptchaSession>(
        const QString& captchaId, const QString& language)>;

    GeetestCaptchaService(QString captchaId, SessionFactory makeSession,
                          std::chrono::milliseconds timeLimit = kTimeLimit,
                          QObject* parent = nullptr);
    ~GeetestCaptchaService() override;

    // Empty when none is configured.
    const QString& captchaId() const { return m_captchaId; }
    bool hasSession() const { return m_session != nullptr; }

    // Shows one verification in the language of `languageCode` and gives its result. Throws
    // CaptchaException: "errorCaptchaUnavailable" without a captcha id, "errorCaptchaFailed"
    // while another verification is pending or when the SDK reports a failure or a malformed
    // result, "errorCaptchaTimeout" when nothing comes within the time limit.
    QCoro::Task<GeetestCaptchaResult> verify(QString languageCode);

    // "zh" and "ru" stay, anything else is "en".
    static QString sdkLanguage(const QString& languageCode);

private:
    void makeSession(const QString& language);
    void onResult(const QJsonObject& event);
    void onError(const QJsonObject& event);
    // Completion acts only on a pending verification that has not completed yet.
    void failPending();

    QString m_captchaId;
    SessionFactory m_makeSession;
    std::chrono::milliseconds m_timeLimit;
    std::unique_ptr<captcha::CaptchaSession> m_session;
    std::shared_ptr<PendingVerification> m_pending;
};

// The one service of the run, for the configured captcha id (createGeetestCaptchaService).
extern const Provider<GeetestCaptchaService> geetestCaptchaServiceProvider;
