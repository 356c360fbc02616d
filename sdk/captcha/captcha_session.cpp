/*
 * Runs a verification from showing the page to reporting its outcome. showVerification hands the
 * page's address to the presenter, whose reports come back through the page methods and end in one
 * of the finish methods, which take the page away and call a handler. The flag m_showing ties this
 * together: reports that arrive while it is false are ignored.
 */
#include "sdk/captcha/captcha_session.h"

#include "sdk/captcha/verification_links.h"
#include "sdk/captcha/verification_presenter.h"

#include <QDebug>

namespace captcha {

CaptchaSession::CaptchaSession(QString captchaId, CaptchaConfig config,
                               VerificationPresenter* presenter, QObject* parent)
    : QObject(parent)
    , m_captchaId(std::move(captchaId))
    , m_config(std::move(config))
    , m_presenter(presenter)
{}

CaptchaSession::~CaptchaSession()
{
    // Takes the page away without calling a handler. The presenter was given a reference to this
    // session, which is about to become invalid.
    if (m_showing && m_presenter) {
        m_presenter->dismiss();
    }
}

void CaptchaSession::registerHandlers(Handlers handlers)
{
    m_handlers = std::move(handlers);
}

void CaptchaSession::configure(const QJsonObject& changes)
{
    // A missing or non-text language keeps the current one. A change shows up at the next
    // showVerification, which builds the address anew.
    const QJsonValue language = changes.value(QStringLiteral("language"));
    if (language.isString()) {
        m_config.language = language.toString();
    }
}

void CaptchaSession::showVerification()
{
    if (!m_presenter) {
        finishWithError(QStringLiteral("no_presenter"),
                        QStringLiteral("nothing can show the verification page"));
        return;
    }
    const QUrl url =
        verification_links::pageUrl(m_config.serviceUrl, m_captchaId, m_config.language);
    if (m_config.log) {
        qInfo().noquote() << "captcha: showing" << url.toString();
    }
    // Set before present(), so that a report made from inside that call is not ignored.
    m_showing = true;
    m_presenter->present(*this, url);
}

void CaptchaSession::pageLoaded(const QUrl& url)
{
    // The done address is no page for the user, so its load does not count as shown.
    if (!m_showing || verification_links::isDoneUrl(m_config.serviceUrl, url)) {
        return;
    }
    if (m_handlers.onShown) {
        m_handlers.onShown();
    }
}

bool CaptchaSession::pageNavigating(const QUrl& url)
{
    if (!m_showing || !verification_links::isDoneUrl(m_config.serviceUrl, url)) {
        return false;
    }
    const verification_links::Outcome outcome = verification_links::readOutcome(url);
    if (outcome.result) {
        finishWithResult(*outcome.result);
    } else {
        // readOutcome fills either result or error, so the empty object is a mere fallback.
        finishWithError(outcome.error.value_or(QJsonObject()));
    }
    return true;
}

void CaptchaSession::pageFailed(const QString& description)
{
    if (m_showing) {
        finishWithError(QStringLiteral("page_failed"), description);
    }
}

void CaptchaSession::pageClosed()
{
    if (m_showing) {
        finishWithError(QStringLiteral("user_closed"),
                        QStringLiteral("the user closed the verification"));
    }
}

void CaptchaSession::finishWithResult(const QJsonObject& fields)
{
    // Cleared before dismiss(), so a close reported while the page goes away cannot produce a
    // second outcome. The handler runs last and may therefore start a new verification at once.
    m_showing = false;
    if (m_presenter) {
        m_presenter->dismiss();
    }
    if (m_handlers.onResult) {
        m_handlers.onResult(QJsonObject{{QStringLiteral("status"), QStringLiteral("1")},
                                        {QStringLiteral("result"), fields}});
    }
}

void CaptchaSession::finishWithError(const QString& code, const QString& message)
{
    finishWithError(QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("msg"), message}});
}

void CaptchaSession::finishWithError(const QJsonObject& error)
{
    if (m_config.debug) {
        qDebug().noquote() << "captcha: verification ended with"
                           << error.value(QStringLiteral("code")).toString();
    }
    m_showing = false;
    if (m_presenter) {
        m_presenter->dismiss();
    }
    if (m_handlers.onError) {
        m_handlers.onError(error);
    }
}

} // namespace captcha
