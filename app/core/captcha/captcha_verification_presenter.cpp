/*
 * Links the captcha session with the QML overlay that shows its page. Presenting and dismissing
 * change the bound properties and emit pageChanged, while the overlay's reports travel back
 * through the invokable methods to the session. The session is not owned but held in a QPointer,
 * so a report that comes after dismissal or after the session's destruction is dropped.
 */
#include "core/captcha/captcha_verification_presenter.h"

#include "core/logger/app_logger.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/state/provider_container.h"
#include "core/state/qml_engine_container.h"
#include "sdk/captcha/captcha_session.h"

#include <QQmlEngine>

const Provider<CaptchaVerificationPresenter>
    captchaVerificationPresenterProvider(QStringLiteral("captchaVerificationPresenter"), [](Ref&) {
        return std::make_unique<CaptchaVerificationPresenter>(nullptr);
    });

CaptchaVerificationPresenter::CaptchaVerificationPresenter(QObject* parent)
    : captcha::VerificationPresenter(parent)
{}

CaptchaVerificationPresenter* CaptchaVerificationPresenter::create(QQmlEngine* qmlEngine,
                                                                   QJSEngine* jsEngine)
{
    Q_UNUSED(jsEngine);
    ProviderContainer* bound = containerOfQmlEngine(qmlEngine);
    if (!bound) {
        AppLogger::e(QStringLiteral("CaptchaVerificationPresenter needs an AppEngine"));
        return nullptr;
    }
    ProviderContainer& container = *bound;
    auto& presenter = container.read(captchaVerificationPresenterProvider);
    // The source keeps a reference to the container, so the container has to outlive every later
    // present() that may still ask it.
    presenter.setWebViewComponentSource(
        [&container] { return container.read(webViewProvider).viewComponent(); });
    // The container owns the presenter through the unique_ptr its provider made; without this call
    // the QML engine would take ownership of the singleton and delete it too.
    QQmlEngine::setObjectOwnership(&presenter, QQmlEngine::CppOwnership);
    return &presenter;
}

void CaptchaVerificationPresenter::present(captcha::CaptchaSession& session, const QUrl& url)
{
    // An empty component is asked for again on each call, so a source that failed once is retried.
    // After a std::logic_error the page is still announced, with an empty component URL.
    if (m_webViewComponent.isEmpty() && m_webViewComponentSource) {
        try {
            m_webViewComponent = m_webViewComponentSource();
        } catch (const std::logic_error& error) {
            AppLogger::w(QStringLiteral("No web view for the captcha page"), error);
        }
    }
    m_session = &session;
    m_pageUrl = url;
    Q_EMIT pageChanged();
}

void CaptchaVerificationPresenter::dismiss()
{
    // A repeated dismissal emits no second pageChanged.
    if (!m_session && m_pageUrl.isEmpty()) {
        return;
    }
    m_session = nullptr;
    m_pageUrl.clear();
    Q_EMIT pageChanged();
}

void CaptchaVerificationPresenter::pageStarted(const QUrl& url)
{
    if (m_session) {
        m_session->pageNavigating(url);
    }
}

void CaptchaVerificationPresenter::pageFinished(const QUrl& url)
{
    if (m_session) {
        m_session->pageLoaded(url);
    }
}

void CaptchaVerificationPresenter::pageFailed(const QString& description)
{
    if (m_session) {
        m_session->pageFailed(description);
    }
}

void CaptchaVerificationPresenter::close()
{
    if (m_session) {
        m_session->pageClosed();
    }
}
