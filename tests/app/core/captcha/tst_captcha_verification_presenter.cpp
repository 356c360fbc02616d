#include "core/captcha/captcha_verification_presenter.h"
#include "sdk/captcha/captcha_session.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

class CaptchaVerificationPresenterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The platform is asked for its web view only when a page is shown, and once: asking may
    // prepare the web engine, which a start without a captcha must not pay for.
    void theWebViewIsAskedForWhenAPageIsShown()
    {
        CaptchaVerificationPresenter presenter(nullptr);
        int asked = 0;
        presenter.setWebViewComponentSource([&asked] {
            ++asked;
            return QUrl(QStringLiteral("qrc:/web_view.qml"));
        });
        QCOMPARE(asked, 0);
        QVERIFY(presenter.webViewComponent().isEmpty());

        captcha::CaptchaSession session(
            QStringLiteral("id"),
            captcha::CaptchaConfig{QUrl(QStringLiteral("http://s")), QStringLiteral("en")},
            &presenter);
        QSignalSpy changed(&presenter, &CaptchaVerificationPresenter::pageChanged);
        presenter.present(session, QUrl(QStringLiteral("http://s/page")));
        QCOMPARE(asked, 1);
        QCOMPARE(presenter.webViewComponent(), QUrl(QStringLiteral("qrc:/web_view.qml")));
        QVERIFY(presenter.active());
        QCOMPARE(changed.count(), 1);

        presenter.dismiss();
        presenter.present(session, QUrl(QStringLiteral("http://s/page")));
        QCOMPARE(asked, 1);
    }

    // Without a web view the page is still presented (the overlay then reports the failure).
    void aPlatformWithoutAWebViewStillPresents()
    {
        CaptchaVerificationPresenter presenter(nullptr);
        presenter.setWebViewComponentSource(
            []() -> QUrl { throw std::logic_error("no web view bridge"); });
        captcha::CaptchaSession session(
            QStringLiteral("id"),
            captcha::CaptchaConfig{QUrl(QStringLiteral("http://s")), QStringLiteral("en")},
            &presenter);
        presenter.present(session, QUrl(QStringLiteral("http://s/page")));
        QVERIFY(presenter.active());
        QVERIFY(presenter.webViewComponent().isEmpty());
    }
};

QTEST_GUILESS_MAIN(CaptchaVerificationPresenterTest)
#include "tst_captcha_verification_presenter.moc"
