// POST /auth/profile changes only what it is given and refuses what the client would not send.
#include "account_fixture.h"
#include "localserver/accounts/user_store.h"
#include "localserver/testing/test_server.h"
#include "support/endpoint_test_bench.h"

#include <QSignalSpy>

using namespace localserver;
using namespace account_fixture;

// One server serves all tests here, and its data is put back before each of them, so a test may
// change Emily's profile freely without the next one noticing.
class ProfileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void changesOnlyTheGivenKeys();
    void refusesBadValues_data();
    void refusesBadValues();
    void announcesNameChangesToOtherAreas();

private:
    std::unique_ptr<EndpointTestBench> m_bench;
};

// A failed check here makes Qt Test skip the remaining test functions, so none of them runs
// against a server that did not start.
void ProfileTest::initTestCase()
{
    m_bench = std::make_unique<EndpointTestBench>();
    QVERIFY2(m_bench->isRunning(), qPrintable(m_bench->errorString()));
}

// Runs before every test function and also before every data row. The reset matters:
// changesOnlyTheGivenKeys leaves the name "Em", while refusesBadValues expects "Emily Carter".
// Emily is signed in again after it, since the tests post under her id.
void ProfileTest::init()
{
    QVERIFY(m_bench->reset());
    m_bench->signIn(kEmilyPhone);
}

void ProfileTest::changesOnlyTheGivenKeys()
{
    // One request mixes several rules. The name is trimmed from "  Em  " to "Em", the language is
    // lowered from "ZH" to "zh", empty bio and gender are accepted as values, and a key the server
    // does not know is passed over without failing the rest.
    const TestResponse response =
        m_bench->post(kEmilyId, QStringLiteral("/auth/profile"),
                      {{QStringLiteral("display_name"), QStringLiteral("  Em  ")},
                       {QStringLiteral("bio"), QString()},
                       {QStringLiteral("gender"), QString()},
                       {QStringLiteral("avatar_url"), QStringLiteral("http://127.0.0.1:9/a.jpg")},
                       {QStringLiteral("translation_auto"), false},
                       {QStringLiteral("translation_target_language"), QStringLiteral("ZH")},
                       {QStringLiteral("unknown_key"), 1}});
    QVERIFY2(response.isOk(), response.body.constData());
    const QJsonObject user = response.data();
    QCOMPARE(user.value(QStringLiteral("id")).toString(), kEmilyId);
    QCOMPARE(user.value(QStringLiteral("display_name")).toString(), QStringLiteral("Em"));
    QCOMPARE(user.value(QStringLiteral("bio")).toString(), QString());
    QCOMPARE(user.value(QStringLiteral("gender")).toString(), QString());
    QCOMPARE(user.value(QStringLiteral("avatar_url")).toString(),
             QStringLiteral("http://127.0.0.1:9/a.jpg"));
    QCOMPARE(user.value(QStringLiteral("translation_auto")).toBool(), false);
    QCOMPARE(user.value(QStringLiteral("translation_target_language")).toString(),
             QStringLiteral("zh"));
    // Untouched keys keep their values.
    QCOMPARE(user.value(QStringLiteral("country")).toString(), QStringLiteral("United States"));
    QCOMPARE(user.value(QStringLiteral("translation_show_original")).toBool(), true);
    QCOMPARE(user.value(QStringLiteral("locale")).toString(), QStringLiteral("en"));

    // And they stay: the next sign-in reads the same user.
    const QJsonObject again =
        m_bench->client()
            .post(QStringLiteral("/auth/login"), passwordLogin(kEmilyPhone, kDemoPassword))
            .data()
            .value(QStringLiteral("user"))
            .toObject();
    QCOMPARE(again.value(QStringLiteral("display_name")).toString(), QStringLiteral("Em"));
    QCOMPARE(again.value(QStringLiteral("translation_auto")).toBool(), false);
}

// Each row holds a single bad key, so a refusal can be traced to that key alone.
void ProfileTest::refusesBadValues_data()
{
    QTest::addColumn<QJsonObject>("body");
    const QString longName(65, QLatin1Char('n'));
    // Three spaces are not empty as sent, but trimming leaves nothing, and unlike bio and gender a
    // name may not be empty.
    QTest::newRow("empty display name")
        << QJsonObject{{QStringLiteral("display_name"), QStringLiteral("   ")}};
    QTest::newRow("display name of 65") << QJsonObject{{QStringLiteral("display_name"), longName}};
    QTest::newRow("country of 65") << QJsonObject{{QStringLiteral("country"), longName}};
    QTest::newRow("bio of 201") << QJsonObject{
        {QStringLiteral("bio"), QString(201, QLatin1Char('b'))}};
    QTest::newRow("unknown gender")
        << QJsonObject{{QStringLiteral("gender"), QStringLiteral("robot")}};
    // Letter case is forgiven, as "ZH" shows in the test above, but a language outside the
    // accepted ones is not.
    QTest::newRow("unknown language")
        << QJsonObject{{QStringLiteral("translation_target_language"), QStringLiteral("fr")}};
    // Types are not converted: the text "true" is refused where the JSON value false is accepted.
    QTest::newRow("flag as a text")
        << QJsonObject{{QStringLiteral("translation_auto"), QStringLiteral("true")}};
    QTest::newRow("name as a number") << QJsonObject{{QStringLiteral("display_name"), 7}};
    // An http address is accepted in the test above; the file scheme is what gets this one
    // refused.
    QTest::newRow("avatar from a file")
        << QJsonObject{{QStringLiteral("avatar_url"), QStringLiteral("file:///etc/passwd")}};
}

void ProfileTest::refusesBadValues()
{
    QFETCH(QJsonObject, body);
    const TestResponse response = m_bench->post(kEmilyId, QStringLiteral("/auth/profile"), body);
    QCOMPARE(response.status, 400);
    QCOMPARE(response.code(), QStringLiteral("INVALID_REQUEST"));
    // A post without a body changes nothing and returns the current user, which makes it a way to
    // read the profile after the refusal.
    const QJsonObject user = m_bench->post(kEmilyId, QStringLiteral("/auth/profile")).data();
    QCOMPARE(user.value(QStringLiteral("display_name")).toString(), QStringLiteral("Emily Carter"));
}

void ProfileTest::announcesNameChangesToOtherAreas()
{
    // The store is looked up in the running server's services, so the spy listens to the very
    // object the endpoint works with. It has to be attached before the post, or the signal would
    // be missed.
    UserStore* users = m_bench->server().context().services().find<UserStore>();
    QVERIFY(users);
    QSignalSpy changed(users, &UserStore::profileChanged);
    QVERIFY(m_bench
                ->post(kEmilyId, QStringLiteral("/auth/profile"),
                       {{QStringLiteral("display_name"), QStringLiteral("Emily C.")}})
                .isOk());
    // Compared without waiting: the signal must have been sent by the time the response is back,
    // once for the one change, with the user's id as its first argument.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), kEmilyId);
}

QTEST_GUILESS_MAIN(ProfileTest)
#include "profile_test.moc"
