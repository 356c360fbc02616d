/*
 * Drives a local server's captcha routes and phone-code route over HTTP, one fresh server per
 * test. A test asks for a puzzle, answers it near the target to earn a pass, and hands that pass
 * to the phone-code request, which either accepts it or answers INVALID_CAPTCHA. The remaining
 * tests break that path at one point: a wrong id, an altered pass, a missed answer, a wrong type
 * or a clock moved past a lifetime. Time is moved through the server's own clock, so the expiry
 * tests do not wait.
 */
#include "localserver/captcha/captcha_area.h"
#include "localserver/core/local_server.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"

#include <QJsonDocument>
#include <QTest>

using localserver::TestClient;
using localserver::TestResponse;
using localserver::TestServer;

namespace {

const QString kCaptchaId = QStringLiteral("local-captcha");
const QString kWangPhone = QStringLiteral("+8613800138001");
const QString kAnnaPhone = QStringLiteral("+79161234567");

// The position goes out as a JSON number, which the verify route insists on; positionMustBeANumber
// replaces it with a string to show the refusal.
QJsonObject verifyBody(const QString& lotNumber, double position)
{
    return {{QStringLiteral("captcha_id"), kCaptchaId},
            {QStringLiteral("lot_number"), lotNumber},
            {QStringLiteral("position"), position}};
}

} // namespace

// The verification page's puzzle, the pass it earns, and the pass check of the phone-code
// request.
class CaptchaAreaTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TestClient> m_client;

    TestResponse postPage(const QString& path, const QJsonObject& body)
    {
        return m_client->send("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact),
                              {{"Content-Type", "application/json"}});
    }

    // Gives the puzzle's data, of which the tests use the lot number and the target position.
    QJsonObject challenge()
    {
        const TestResponse response =
            postPage(QStringLiteral("/captcha/v4/challenge"), {{"captcha_id", kCaptchaId}});
        return response.data();
    }

    // Solves a fresh puzzle the way the page does and gives the pass.
    QJsonObject pass()
    {
        // The answer is 2.5 off the target on purpose: a near hit must pass, while
        // puzzleIsAnsweredOnce shows that 20 off does not.
        const QJsonObject puzzle = challenge();
        return postPage(QStringLiteral("/captcha/v4/verify"),
                        verifyBody(puzzle.value("lot_number").toString(),
                                   puzzle.value("target").toDouble() + 2.5))
            .data();
    }

    TestResponse requestCode(const QString& phone, const QJsonObject& captcha)
    {
        return m_client->post(
            QStringLiteral("/auth/phone-code"),
            {{"phone", phone}, {"scene", "forgot_password"}, {"captcha", captcha}});
    }

private Q_SLOTS:
    void init()
    {
        // A new server for each test keeps spent passes, open puzzles and the moved clock from
        // reaching the next one.
        m_server = std::make_unique<TestServer>(QJsonObject{{"captcha_check", "pass"}});
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_client = std::make_unique<TestClient>(m_server->baseUrl(), m_server->devKey());
    }

    void cleanup()
    {
        // The client goes first, as it was made from the server's address and key.
        m_client.reset();
        m_server.reset();
    }

    void pageIsServedAsAContainedDocument()
    {
        const TestResponse page =
            m_client->send("GET", "/captcha/v4/page?captcha_id=local-captcha&lang=ru", {}, {});
        QCOMPARE(page.status, 200);
        QVERIFY(page.header("Content-Type").startsWith("text/html"));
        QVERIFY(page.header("Content-Security-Policy").contains("frame-ancestors 'none'"));
        QVERIFY(page.body.contains("/captcha/v4/challenge"));
        QCOMPARE(m_client->send("GET", "/captcha/v4/done", {}, {}).status, 200);
    }

    void anotherCaptchaIdGetsNoPuzzle()
    {
        // The id is checked before any puzzle is handed out, so a foreign one gets a 400.
        const TestResponse response =
            postPage(QStringLiteral("/captcha/v4/challenge"), {{"captcha_id", "other"}});
        QCOMPARE(response.status, 400);
        QCOMPARE(response.code(), QStringLiteral("INVALID_CAPTCHA_ID"));
    }

    void earnedPassOpensOnePhoneCodeRequest()
    {
        // The pass is exactly these four fields; keys() gives them in alphabetical order, hence
        // the order of the expected list.
        const QJsonObject earned = pass();
        QCOMPARE(earned.keys(),
                 (QStringList{"captcha_output", "gen_time", "lot_number", "pass_token"}));
        QVERIFY(requestCode(kWangPhone, earned).isOk());

        // Another phone is used here, so the pass is shown to be spent altogether and not just for
        // the number it first served.
        const TestResponse reused = requestCode(kAnnaPhone, earned);
        QCOMPARE(reused.status, 400);
        QCOMPARE(reused.code(), QStringLiteral("INVALID_CAPTCHA"));
    }

    // Each row spoils one of the pass's four fields and leaves the other three as earned, so each
    // field is shown to be checked by itself.
    void passesThatWereNotEarnedAreRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("made up output") << "captcha_output"
                                        << "forged";
        QTest::newRow("another lot") << "lot_number"
                                     << "lot-2";
        QTest::newRow("moved time") << "gen_time"
                                    << "1";
        QTest::newRow("unknown token") << "pass_token"
                                       << "guess";
    }

    void passesThatWereNotEarnedAreRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QJsonObject earned = pass();
        // insert() overwrites the earned value, since the key is already there.
        earned.insert(field, value);
        QCOMPARE(requestCode(kWangPhone, earned).code(), QStringLiteral("INVALID_CAPTCHA"));
    }

    void passExpires()
    {
        const QJsonObject earned = pass();
        // One second past the lifetime, so the result does not hang on how the exact limit is
        // treated.
        m_server->clock().advanceMs(localserver::CaptchaLedger::kPassLifeMs + 1000);
        QCOMPARE(requestCode(kWangPhone, earned).code(), QStringLiteral("INVALID_CAPTCHA"));
    }

    void puzzleIsAnsweredOnce()
    {
        const QJsonObject puzzle = challenge();
        const QString lot = puzzle.value("lot_number").toString();
        const double target = puzzle.value("target").toDouble();
        QVERIFY(target >= localserver::CaptchaLedger::kTargetMinimum &&
                target <= localserver::CaptchaLedger::kTargetMaximum);

        // A miss uses the puzzle up just as a hit does.
        const TestResponse missed =
            postPage(QStringLiteral("/captcha/v4/verify"), verifyBody(lot, target - 20));
        QCOMPARE(missed.code(), QStringLiteral("CAPTCHA_NOT_PASSED"));
        // The exact target now comes too late: the lot is gone, which is 410 and a different code
        // from a miss.
        const TestResponse again =
            postPage(QStringLiteral("/captcha/v4/verify"), verifyBody(lot, target));
        QCOMPARE(again.status, 410);
        QCOMPARE(again.code(), QStringLiteral("CAPTCHA_EXPIRED"));
    }

    void unansweredPuzzleExpires()
    {
        const QJsonObject puzzle = challenge();
        // The answer below is exactly right, so only the puzzle's age can be the cause of the
        // refusal.
        m_server->clock().advanceMs(localserver::CaptchaLedger::kChallengeLifeMs + 1000);
        const TestResponse late = postPage(
            QStringLiteral("/captcha/v4/verify"),
            verifyBody(puzzle.value("lot_number").toString(), puzzle.value("target").toDouble()));
        QCOMPARE(late.code(), QStringLiteral("CAPTCHA_EXPIRED"));
    }

    void positionMustBeANumber()
    {
        // The lot is a real, open one, so the refusal comes from the position being the text "50"
        // and not from the puzzle.
        QJsonObject body = verifyBody(challenge().value("lot_number").toString(), 0);
        body.insert(QStringLiteral("position"), QStringLiteral("50"));
        QCOMPARE(postPage(QStringLiteral("/captcha/v4/verify"), body).code(),
                 QStringLiteral("INVALID_REQUEST"));
    }
};

QTEST_GUILESS_MAIN(CaptchaAreaTest)
#include "captcha_test.moc"
