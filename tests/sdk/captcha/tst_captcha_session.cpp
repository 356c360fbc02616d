/*
 * Drives a captcha session without a browser: the tests play the page by calling the session's
 * page methods, and read back what the presenter was shown and which events came out. A
 * verification starts with showVerification, which hands the presenter an address, and ends when
 * the page reaches the done address, fails or is closed. The address helpers are also checked on
 * their own, since the session depends on telling the service's done address from others.
 */
#include "recording_presenter.h"
#include "sdk/captcha/verification_links.h"

#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

namespace {

const QUrl kService(QStringLiteral("http://127.0.0.1:8787"));

// Collects what a session reports. The handlers capture `this`, so an Events object must outlive
// the session it is registered with; the tests declare it first for that reason.
struct Events {
    int shown = 0;
    QList<QJsonObject> results;
    QList<QJsonObject> errors;

    captcha::CaptchaSession::Handlers handlers()
    {
        return {[this] { ++shown; }, [this](const QJsonObject& event) { results.append(event); },
                [this](const QJsonObject& event) { errors.append(event); }};
    }
};

} // namespace

// The SDK session: the page it asks the presenter to show, and how the page's end becomes an
// event.
class CaptchaSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pageAddressCarriesTheIdAndLanguage()
    {
        // The base ends in a slash and has a path of its own: the result must keep `/base` and not
        // double the slash.
        const QUrl page = captcha::verification_links::pageUrl(
            QUrl(QStringLiteral("http://127.0.0.1:9000/base/")), QStringLiteral("id&x=1"),
            QStringLiteral("ru"));
        QCOMPARE(page.path(), QStringLiteral("/base/captcha/v4/page"));
        const QUrlQuery query(page);
        // Unless the id is percent-encoded, `id&x=1` would split into the id `id` and a second
        // item `x`. Full decoding is needed here because the default form leaves an encoded `&` as
        // `%26`.
        QCOMPARE(query.queryItemValue("captcha_id", QUrl::FullyDecoded), QStringLiteral("id&x=1"));
        QCOMPARE(query.queryItemValue("lang"), QStringLiteral("ru"));
        QVERIFY(!query.hasQueryItem("x"));
    }

    void doneAddressIsOnlyTheServices_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("done");
        // The fragment carries the outcome and must not affect the match. The rows below differ in
        // path, port, host or scheme, and a difference in one of them is enough to refuse.
        QTest::newRow("done") << QUrl("http://127.0.0.1:8787/captcha/v4/done#a=1") << true;
        QTest::newRow("the page") << QUrl("http://127.0.0.1:8787/captcha/v4/page") << false;
        QTest::newRow("another port") << QUrl("http://127.0.0.1:8788/captcha/v4/done") << false;
        QTest::newRow("another host") << QUrl("http://evil.example/captcha/v4/done") << false;
        QTest::newRow("another scheme") << QUrl("https://127.0.0.1:8787/captcha/v4/done") << false;
    }

    void doneAddressIsOnlyTheServices()
    {
        QFETCH(QUrl, url);
        QTEST(captcha::verification_links::isDoneUrl(kService, url), "done");
    }

    void passedPageGivesTheResultEvent()
    {
        RecordingPresenter presenter;
        Events events;
        captcha::CaptchaSession session(QStringLiteral("local-captcha"),
                                        {kService, QStringLiteral("en"), false, false}, &presenter);
        session.registerHandlers(events.handlers());
        // The session was built with `en`; a language configured before showVerification wins and
        // ends up in the page address.
        session.configure({{QStringLiteral("language"), QStringLiteral("zh")}});
        session.showVerification();
        QCOMPARE(presenter.presented, 1);
        QCOMPARE(QUrlQuery(presenter.url()).queryItemValue("lang"), QStringLiteral("zh"));

        session.pageLoaded(presenter.url());
        QCOMPARE(events.shown, 1);
        // False means the navigation is an ordinary one and the verification goes on; true means
        // the address was the done address and ended it.
        QVERIFY(!session.pageNavigating(QUrl("http://127.0.0.1:8787/captcha/v4/page?again")));
        QVERIFY(session.pageNavigating(
            QUrl("http://127.0.0.1:8787/captcha/v4/done#lot_number=L%201&captcha_output=O&"
                 "pass_token=P&gen_time=1700000000")));
        QVERIFY(!presenter.showing);
        QCOMPARE(events.results.size(), 1);
        QCOMPARE(events.results[0].value("status").toString(), QStringLiteral("1"));
        const QJsonObject result = events.results[0].value("result").toObject();
        // Values are percent-decoded, so `L%201` becomes `L 1`. The numeric-looking time stays a
        // string.
        QCOMPARE(result.value("lot_number").toString(), QStringLiteral("L 1"));
        QCOMPARE(result.value("gen_time").toString(), QStringLiteral("1700000000"));

        // The page is gone: nothing more is reported for it.
        session.pageClosed();
        QVERIFY(events.errors.isEmpty());
    }

    void failuresBecomeErrorEvents_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("code");
        // `action` picks the branch in the test body, and `code` is what the error event must
        // carry.
        QTest::newRow("closed") << "close"
                                << "user_closed";
        QTest::newRow("load failed") << "fail"
                                     << "page_failed";
        // The code comes from the `error` value in the done address's fragment, not from a fixed
        // list in the test.
        QTest::newRow("page gave up") << "giveUp"
                                      << "invalid_captcha_id";
        QTest::newRow("no outcome") << "empty"
                                    << "invalid_outcome";
    }

    void failuresBecomeErrorEvents()
    {
        QFETCH(QString, action);
        RecordingPresenter presenter;
        Events events;
        captcha::CaptchaSession session(QStringLiteral("local-captcha"), {kService}, &presenter);
        session.registerHandlers(events.handlers());
        session.showVerification();
        if (action == QLatin1String("close")) {
            session.pageClosed();
        } else if (action == QLatin1String("fail")) {
            session.pageFailed(QStringLiteral("connection refused"));
        } else if (action == QLatin1String("giveUp")) {
            session.pageNavigating(
                QUrl("http://127.0.0.1:8787/captcha/v4/done#error=invalid_captcha_id&msg=x"));
        } else {
            // A done address without a fragment has neither a result nor an error, and must not
            // pass for success.
            session.pageNavigating(QUrl("http://127.0.0.1:8787/captcha/v4/done"));
        }
        // Each way of failing gives exactly one error, no result, and a dismissed presenter.
        QCOMPARE(events.errors.size(), 1);
        QTEST(events.errors[0].value("code").toString(), "code");
        QVERIFY(events.results.isEmpty());
        QVERIFY(!presenter.showing);
    }

    void withoutAPresenterTheVerificationFailsAtOnce()
    {
        Events events;
        captcha::CaptchaSession session(QStringLiteral("local-captcha"), {kService}, nullptr);
        session.registerHandlers(events.handlers());
        session.showVerification();
        // No event loop runs in between, so the error has to be reported before showVerification
        // returns.
        QCOMPARE(events.errors.size(), 1);
        QCOMPARE(events.errors[0].value("code").toString(), QStringLiteral("no_presenter"));
    }
};

QTEST_GUILESS_MAIN(CaptchaSessionTest)
#include "tst_captcha_session.moc"
