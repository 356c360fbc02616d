#pragma once

#include "core/state/provider.h"
#include "sdk/captcha/captcha_session.h"
#include "sdk/captcha/verification_presenter.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

// Shows the captcha service's verification page for the captcha SDK: CaptchaOverlay.qml (in the
// root view) binds to `active` and `pageUrl`, shows the page in the platform's web view over the
// window, and reports the page's loads, navigations, failures and the user's close back here.
class CaptchaVerificationPresenter : public captcha::VerificationPresenter {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY pageChanged)
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY pageChanged)
    Q_PROPERTY(QUrl webViewComponent READ webViewComponent NOTIFY pageChanged)

public:
    // No default: QML (Qt 6.4) would make a default-constructible singleton with its constructor
    // instead of create(), and show a presenter that no verification ever uses.
    explicit CaptchaVerificationPresenter(QObject* parent);

    // The instance of the engine's container, with the web view of the engine's platform.
    static CaptchaVerificationPresenter* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    bool active() const { return m_session != nullptr; }
    QUrl pageUrl() const { return m_pageUrl; }
    QUrl webViewComponent() const { return m_webViewComponent; }
    // Where the web view component comes from; asked when the first page is presented, because
    // the platform may prepare the web engine when asked.
    void setWebViewComponentSource(std::function<QUrl()> source)
    {
        m_webViewComponentSource = std::move(source);
    }

    void present(captcha::CaptchaSession& session, const QUrl& url) override;
    void dismiss() override;

    // From the overlay.
    Q_INVOKABLE void pageStarted(const QUrl& url);
    Q_INVOKABLE void pageFinished(const QUrl& url);
    Q_INVOKABLE void pageFailed(const QString& description);
    Q_INVOKABLE void close();

Q_SIGNALS:
    void pageChanged();

private:
    QPointer<captcha::CaptchaSession> m_session;
    QUrl m_pageUrl;
    QUrl m_webViewComponent;
    std::function<QUrl()> m_webViewComponentSource;
};

extern const Provider<CaptchaVerificationPresenter> captchaVerificationPresenterProvider;
