#pragma once

#include "sdk/captcha/captcha_config.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

namespace captcha {

class VerificationPresenter;

// One captcha SDK session for an app's captcha id. `showVerification` shows the service's page
// through the presenter; the outcome arrives through the registered handlers:
//   shown   the page is on screen;
//   result  {"status": "1", "result": {"lot_number", "captcha_output", "pass_token", "gen_time"}};
//   error   {"code", "msg"}: the page failed to load, gave up, or the user closed it.
// Each shown page ends with exactly one result or error, unless a new page replaced it.
class CaptchaSession final : public QObject {
    Q_OBJECT

public:
    struct Handlers {
        std::function<void()> onShown;
        std::function<void(const QJsonObject& event)> onResult;
        std::function<void(const QJsonObject& event)> onError;
    };

    CaptchaSession(QString captchaId, CaptchaConfig config, VerificationPresenter* presenter,
                   QObject* parent = nullptr);
    ~CaptchaSession() override;

    void registerHandlers(Handlers handlers);

    // Changes the session's configuration; "language" is the one key it knows.
    void configure(const QJsonObject& changes);

    void showVerification();

    const QString& captchaId() const { return m_captchaId; }
    const CaptchaConfig& config() const { return m_config; }

    // Reports of the presenter about the page it shows.
    void pageLoaded(const QUrl& url);
    // True when the session took the navigation over (the page is done and goes away).
    bool pageNavigating(const QUrl& url);
    void pageFailed(const QString& description);
    void pageClosed();

private:
    void finishWithResult(const QJsonObject& fields);
    void finishWithError(const QString& code, const QString& message);
    void finishWithError(const QJsonObject& error);

    QString m_captchaId;
    CaptchaConfig m_config;
    QPointer<VerificationPresenter> m_presenter;
    Handlers m_handlers;
    bool m_showing = false;
};

} // namespace captcha
