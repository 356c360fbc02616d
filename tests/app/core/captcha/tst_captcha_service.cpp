/*
 * Exercises the captcha service with real SDK sessions whose page is played by a recording
 * presenter. A test queues the page's answer with `later`, then starts `verify` and waits; the
 * wait turns the event loop, which delivers the answer to the session now on show. Other tests
 * check how raw SDK events are read and which message the surrounding flow shows when no result
 * comes back. The captured log is shared by the tests and emptied before each one.
 */
#include "app/core/logger/captured_log.h"
#include "core/captcha/captcha_exception.h"
#include "core/captcha/captcha_result_event.h"
#include "core/captcha/geetest_captcha_service.h"
#include "core/captcha/obtain_captcha_result.h"
#include "core/state/provider_container.h"
#include "sdk/captcha/recording_presenter.h"
#include "support/wait_for_task.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

namespace {

using namespace std::chrono_literals;

const QUrl kService(QStringLiteral("http://127.0.0.1:8787"));
// The fields travel in the URL fragment. The lot number is " L1 " once decoded, so the expected
// "L1" also proves trimming.
const QUrl kPassed(QStringLiteral("http://127.0.0.1:8787/captcha/v4/done#lot_number=%20L1%20&"
                                  "captcha_output=O1&pass_token=P1&gen_time=1700000000"));

QJsonObject json(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

// A service over the real SDK session, shown through a presenter the test plays.
struct ServiceUnderTest {
    // Declared before the service so that it is destroyed after it: the sessions the service
    // creates hold a pointer to it.
    RecordingPresenter presenter;
    GeetestCaptchaService service;

    // The factory captures `this`, so an instance must stay where it was built. The limit of 5s is
    // only a backstop; the timeout test passes a short one.
    explicit ServiceUnderTest(QString captchaId, std::chrono::milliseconds timeLimit = 5s)
        : service(
              std::move(captchaId),
              [this](const QString& id, const QString& language) {
                  return std::make_unique<captcha::CaptchaSession>(
                      id, captcha::CaptchaConfig{kService, language}, &presenter);
              },
              timeLimit)
    {}

    // The language is read from the address the page was opened with, which shows what really
    // reached the SDK.
    QString shownLanguage() const { return QUrlQuery(presenter.url()).queryItemValue("lang"); }

    // Plays the page's end on the next turn of the event loop.
    void later(std::function<void(captcha::CaptchaSession&)> step)
    {
        // The session is looked up when the timer fires, not when the step is queued, because
        // `verify` has yet to create it at that point. The presenter is the timer's context, so a
        // step still waiting is dropped if the presenter goes away.
        QTimer::singleShot(0, &presenter, [this, step] { step(*presenter.session()); });
    }
};

// Waits for the task and gives the message key of its failure. A task that succeeds gives a text
// that matches no key, so the comparison fails readably; other exception types pass through.
QString failureKeyOf(QCoro::Task<GeetestCaptchaResult> task)
{
    try {
        waitForTask(std::move(task));
    } catch (const CaptchaException& error) {
        return error.messageKey();
    }
    return QStringLiteral("(no failure)");
}

} // namespace

// Lets the enum be a test data column. The macro must stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(CaptchaResultEvent::Kind)

// One verification at a time through the SDK, its time limit, and the flow's messages.
class CaptchaServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }
    // Runs before each data row too, so a log check sees only lines from its own case.
    void init() { CapturedLog::install().clear(); }

    void resultEvents_data()
    {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<CaptchaResultEvent::Kind>("kind");
        QTest::addColumn<QString>("passToken");

        // The padded " L " and the numeric 17 are deliberate: the reader must trim the first and
        // turn the second into the text "17".
        const char* fields =
            R"("result":{"lot_number":" L ","captcha_output":"O","pass_token":"P","gen_time":17})";
        QTest::newRow("text status") << json((QByteArray("{\"status\":\"1\",") + fields + "}"))
                                     << CaptchaResultEvent::Kind::Passed << "P";
        // The status may come as text or as a number; "1" and 1 mean the same.
        QTest::newRow("number status") << json((QByteArray("{\"status\":1,") + fields + "}"))
                                       << CaptchaResultEvent::Kind::Passed << "P";
        // A status other than 1 is not an error: the verification goes on waiting for a later
        // event.
        QTest::newRow("other status waits")
            << json((QByteArray("{\"status\":\"0\",") + fields + "}"))
            << CaptchaResultEvent::Kind::Waiting << "";
        QTest::newRow("no status waits") << json("{}") << CaptchaResultEvent::Kind::Waiting << "";
        // Once the status says passed, an unusable result is a failure, since waiting on would
        // bring nothing more.
        QTest::newRow("result not an object")
            << json(R"({"status":"1","result":"x"})") << CaptchaResultEvent::Kind::Failed << "";
        // Three spaces trim to nothing, so a blank field counts as missing.
        QTest::newRow("blank pass token")
            << json(R"({"status":"1","result":{"lot_number":"L","captcha_output":"O",
                        "pass_token":"   ","gen_time":"1"}})")
            << CaptchaResultEvent::Kind::Failed << "";
        QTest::newRow("missing gen time")
            << json(R"({"status":"1","result":{"lot_number":"L","captcha_output":"O",
                        "pass_token":"P"}})")
            << CaptchaResultEvent::Kind::Failed << "";
    }

    void resultEvents()
    {
        QFETCH(QJsonObject, event);
        QFETCH(QString, passToken);
        const CaptchaResultEvent read = CaptchaResultEvent::read(event);
        QTEST(read.kind, "kind");
        // Waiting and failed rows carry no result, so for them only the kind is compared.
        if (read.result) {
            QCOMPARE(read.result->passToken, passToken);
            QCOMPARE(read.result->lotNumber, QStringLiteral("L"));
            QCOMPARE(read.result->genTime, QStringLiteral("17"));
        }
    }

    void missingFieldNamesTheKey()
    {
        try {
            // A JSON null counts as missing. The other three fields are present, so the error can
            // only name pass_token.
            GeetestCaptchaResult::fromSdkResult(json(R"({"lot_number":"L","captcha_output":"O",
                                                         "pass_token":null,"gen_time":"1"})"));
            QFAIL("pass_token is missing");
        } catch (const CaptchaFormatError& error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("Missing GeeTest captcha field: pass_token"));
        }
    }

    void withoutCaptchaIdNothingIsShown()
    {
        // An empty id leaves the service without a session, and `verify` fails before the
        // presenter is asked to show a page.
        ServiceUnderTest test{QString()};
        QVERIFY(!test.service.hasSession());
        QCOMPARE(failureKeyOf(test.service.verify("en")),
                 QStringLiteral("errorCaptchaUnavailable"));
        QCOMPARE(test.presenter.presented, 0);
    }

    void passedVerificationGivesTheFields()
    {
        ServiceUnderTest test{QStringLiteral("local-captcha")};
        QVERIFY(test.service.hasSession());
        // Queued before `verify` starts; it runs once the wait below turns the event loop.
        test.later([](captcha::CaptchaSession& session) { session.pageNavigating(kPassed); });
        const GeetestCaptchaResult result = waitForTask(test.service.verify("ru"));
        QCOMPARE(test.shownLanguage(), QStringLiteral("ru"));
        QCOMPARE(result.lotNumber, QStringLiteral("L1"));
        // QJsonObject returns its keys sorted, so this order is alphabetical and not the order of
        // the fields.
        QCOMPARE(result.toJson().keys(),
                 (QStringList{"captcha_output", "gen_time", "lot_number", "pass_token"}));
        // The pass token is a credential, so a successful run must not leave it in the log.
        QVERIFY(!CapturedLog::install().contains(QStringLiteral("P1")));
    }

    void otherLanguagesAreEnglish()
    {
        ServiceUnderTest test{QStringLiteral("local-captcha")};
        test.later([](captcha::CaptchaSession& session) { session.pageNavigating(kPassed); });
        // "de" is not one of the page's languages here, so the page opens with "en" instead of
        // passing the code on.
        waitForTask(test.service.verify("de"));
        QCOMPARE(test.shownLanguage(), QStringLiteral("en"));
    }

    void errorEventFailsTheVerification()
    {
        ServiceUnderTest test{QStringLiteral("local-captcha")};
        // Closing the page before it answers reaches the service as an error event, which it logs
        // and turns into the general failure key.
        test.later([](captcha::CaptchaSession& session) { session.pageClosed(); });
        QCOMPARE(failureKeyOf(test.service.verify("en")), QStringLiteral("errorCaptchaFailed"));
        QVERIFY(CapturedLog::install().contains(QStringLiteral("GeeTest captcha error: ")));
    }

    void secondStartFailsWhileTheFirstGoesOn()
    {
        ServiceUnderTest test{QStringLiteral("local-captcha")};
        // The task starts running at the call and is left unfinished, so the next call meets a
        // verification in progress.
        QCoro::Task<GeetestCaptchaResult> first = test.service.verify("en");
        QCOMPARE(failureKeyOf(test.service.verify("en")), QStringLiteral("errorCaptchaFailed"));
        // Still 1: the refused call showed no page of its own and left the first one alone.
        QCOMPARE(test.presenter.presented, 1);

        // Queued only now, because waiting for the second call also turns the event loop and could
        // have completed the first too early.
        test.later([](captcha::CaptchaSession& session) { session.pageNavigating(kPassed); });
        QCOMPARE(waitForTask(std::move(first)).passToken, QStringLiteral("P1"));
    }

    void timeLimitEndsTheWaitAndLateEventsAreIgnored()
    {
        // No page answer is queued, so the 150ms limit is what ends the wait.
        ServiceUnderTest test{QStringLiteral("local-captcha"), 150ms};
        QCOMPARE(failureKeyOf(test.service.verify("en")), QStringLiteral("errorCaptchaTimeout"));

        // The page answers after the time limit: nothing happens, and a new verification works.
        QPointer<captcha::CaptchaSession> session = test.presenter.session();
        // Called directly so that the late answer arrives while no verification is waiting. It
        // must neither fail nor be kept as the answer to the next one.
        session->pageNavigating(kPassed);
        test.later([](captcha::CaptchaSession& current) { current.pageNavigating(kPassed); });
        QCOMPARE(waitForTask(test.service.verify("en")).captchaOutput, QStringLiteral("O1"));
        // One page for the verification that timed out and one for the new attempt.
        QCOMPARE(test.presenter.presented, 2);
    }

    void flowShowsWhyNothingCameBack_data()
    {
        QTest::addColumn<QString>("captchaId");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        // The rows with an empty id cover the "unavailable" text in three languages; the last row
        // has an id and fails because its page is closed.
        QTest::newRow("unavailable, zh") << ""
                                         << "zh"
                                         << "人机验证服务暂不可用";
        QTest::newRow("unavailable, ru") << ""
                                         << "ru"
                                         << "Проверка недоступна";
        QTest::newRow("unavailable, en") << ""
                                         << "en"
                                         << "Human verification is unavailable";
        QTest::newRow("closed, en") << "local-captcha"
                                    << "en"
                                    << "Human verification failed. Please try again";
    }

    void flowShowsWhyNothingCameBack()
    {
        QFETCH(QString, captchaId);
        QFETCH(QString, language);
        ProviderContainer container;
        RecordingPresenter presenter;
        // The provider builds the service with this row's id, so the flow under test finds it in
        // the container as the application would.
        container.overrideWith(geetestCaptchaServiceProvider, [&](Ref&) {
            return std::make_unique<GeetestCaptchaService>(
                captchaId, [&presenter](const QString& id, const QString& sdkLanguage) {
                    return std::make_unique<captcha::CaptchaSession>(
                        id, captcha::CaptchaConfig{kService, sdkLanguage}, &presenter);
                });
        });
        QTimer::singleShot(0, &presenter, [&presenter] {
            // The rows without an id show no page, so there may be no session to close when the
            // timer fires.
            if (presenter.session()) {
                presenter.session()->pageClosed();
            }
        });
        QStringList messages;
        const std::optional<GeetestCaptchaResult> result = waitForTask(
            obtainCaptchaResult(container, QLocale(language),
                                [&messages](const QString& message) { messages.append(message); }));
        // The flow swallows the failure: the caller gets an empty result, and the user is told
        // exactly once.
        QVERIFY(!result);
        QCOMPARE(messages.size(), 1);
        QTEST(messages[0], "message");
    }
};

// The presenter only records, so an event loop without a display is enough.
QTEST_GUILESS_MAIN(CaptchaServiceTest)
#include "tst_captcha_service.moc"
