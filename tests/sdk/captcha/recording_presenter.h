#pragma once

#include "sdk/captcha/captcha_session.h"
#include "sdk/captcha/verification_presenter.h"

#include <QPointer>
#include <QUrl>

// A presenter that shows nothing and remembers what it was asked to show; tests play the page.
class RecordingPresenter final : public captcha::VerificationPresenter {
public:
    void present(captcha::CaptchaSession& session, const QUrl& url) override
    {
        session_ = &session;
        url_ = url;
        ++presented;
        showing = true;
    }

    void dismiss() override { showing = false; }

    captcha::CaptchaSession* session() const { return session_; }
    QUrl url() const { return url_; }

    int presented = 0;
    bool showing = false;

private:
    QPointer<captcha::CaptchaSession> session_;
    QUrl url_;
};
