// Sign-in, registration, password reset and phone codes answer the codes the client maps.
#include "account_fixture.h"
#include "localserver/testing/test_server.h"

#include <QRegularExpression>

using namespace localserver;
using namespace account_fixture;

// Sends login, registration, password reset and phone-code requests to a running test server and
// compares the status and code of the answers. Failures are mostly laid out as data rows that
// spoil one part of a good request, so the code can be traced to that part; flows of several
// requests have tests of their own. Phone codes come from requestCode() for a phone and a scene,
// and are then spent on login, registration or reset. init() resets the shared server before a
// test or row, but whatever a test sets on the shared client stays until it is put back.
class SignInTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void sessionAnswerHasEveryKey();
    void loginErrors_data();
    void loginErrors();
    void smsLoginUsesTheLoginCode();
    void registerErrors_data();
    void registerErrors();
    void registerCreatesAUserInTheSignUpLanguage();
    void forgotPasswordReplacesThePassword();
    void phoneCodeErrors_data();
    void phoneCodeErrors();
    void captchaSwitchMakesItUnavailable();
    void phoneCodeIsRateLimited();
    void phoneCodeExpires();
    void phoneCodeDiesAfterFiveWrongTries();
    void phoneCodeIsSingleUseAndPerScene();
    void fixedCodeInDevelopmentMode();

private:
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TestClient> m_client;
};

// A server that fails to start makes the check return before m_client exists. Qt Test then skips
// the tests, so none of them meets the null pointer.
void SignInTest::initTestCase()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    m_client = std::make_unique<TestClient>(m_server->baseUrl(), m_server->devKey());
}

// Runs before each data row too. Rows can therefore register the same phone number again, and a
// password replaced by one test is back for the next.
void SignInTest::init()
{
    QVERIFY(m_client->dev("POST", QStringLiteral("/__dev/reset")).isOk());
}

// Pins down the shape of the answer a client reads after a sign-in: the tokens, their life and the
// user's fields with their JSON types.
void SignInTest::sessionAnswerHasEveryKey()
{
    const TestResponse response =
        m_client->post(QStringLiteral("/auth/login"), passwordLogin(kAnnaPhone, kDemoPassword));
    QVERIFY2(response.isOk(), response.body.constData());
    const QJsonObject data = response.data();
    QVERIFY(!data.value(QStringLiteral("access_token")).toString().isEmpty());
    QVERIFY(!data.value(QStringLiteral("refresh_token")).toString().isEmpty());
    QCOMPARE(data.value(QStringLiteral("token_type")).toString(), QStringLiteral("Bearer"));
    // This is the life of the access token in seconds, ten minutes on a server started without its
    // own setting.
    QCOMPARE(data.value(QStringLiteral("expires_in")).toInt(), 600);
    // fromString() gives an invalid date for a text it cannot read, so this fails on a missing
    // field as well as on a wrong format.
    QVERIFY(QDateTime::fromString(data.value(QStringLiteral("expires_at")).toString(),
                                  Qt::ISODateWithMs)
                .isValid());

    const QJsonObject user = data.value(QStringLiteral("user")).toObject();
    QCOMPARE(user.value(QStringLiteral("id")).toString(), kAnnaId);
    QCOMPARE(user.value(QStringLiteral("phone")).toString(), kAnnaPhone);
    QCOMPARE(user.value(QStringLiteral("locale")).toString(), QStringLiteral("ru"));
    // A missing key reads as undefined and a null is not a string, so both fail here. A field
    // without a value has to be sent as an empty string. The key is passed as the message, to show
    // which one failed.
    for (const char* key :
         {"email", "display_name", "avatar_url", "gender", "country", "bio", "account_type",
          "locale", "translation_target_language", "status", "created_at"})
        QVERIFY2(user.value(QLatin1String(key)).isString(), key);
    // These have to be real booleans; 0, 1 or "true" would fail.
    for (const char* key : {"translation_auto", "translation_show_original"})
        QVERIFY2(user.value(QLatin1String(key)).isBool(), key);
    // The Z marks the time as UTC, so a client does not have to guess the zone.
    QVERIFY(user.value(QStringLiteral("created_at")).toString().endsWith(QLatin1Char('Z')));
}

void SignInTest::loginErrors_data()
{
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    // The good request is a row as well. It shows that the login used by the password rows works
    // until something in it is changed.
    QTest::newRow("right password") << passwordLogin(kWangPhone, kDemoPassword) << 200 << "OK";
    // An unknown phone is told apart from a wrong password: 404 here, 400 with INVALID_CREDENTIAL
    // in the next row.
    QTest::newRow("unknown phone") << passwordLogin(QStringLiteral("+8613900000009"), kDemoPassword)
                                   << 404 << "USER_NOT_FOUND";
    QTest::newRow("wrong password")
        << passwordLogin(kWangPhone, QStringLiteral("Varmesh124")) << 400 << "INVALID_CREDENTIAL";
    // The password must be compared as typed. If the server trimmed it, the added blank would
    // vanish and this login would succeed.
    QTest::newRow("password with a blank kept")
        << passwordLogin(kWangPhone, kDemoPassword + QLatin1Char(' ')) << 400
        << "INVALID_CREDENTIAL";
    // Phone numbers are not repaired either: without the plus, or with a blank inside as in the
    // next row, the request is refused as malformed before any user is looked up.
    QTest::newRow("phone without plus")
        << passwordLogin(QStringLiteral("8613800138001"), kDemoPassword) << 400
        << "INVALID_REQUEST";
    QTest::newRow("phone with a blank")
        << passwordLogin(QStringLiteral("+86 13800138001"), kDemoPassword) << 400
        << "INVALID_REQUEST";
    QTest::newRow("empty password")
        << passwordLogin(kWangPhone, QString()) << 400 << "INVALID_REQUEST";
    // A number in place of the text is a malformed request and not a wrong password, so it is not
    // turned into "12345678" and compared.
    QTest::newRow("password not a text")
        << QJsonObject{{QStringLiteral("phone"), kWangPhone},
                       {QStringLiteral("login_type"), QStringLiteral("password")},
                       {QStringLiteral("password"), 12345678}}
        << 400 << "INVALID_REQUEST";
    QTest::newRow("unknown login type")
        << QJsonObject{{QStringLiteral("phone"), kWangPhone},
                       {QStringLiteral("login_type"), QStringLiteral("magic")}}
        << 400 << "INVALID_REQUEST";
    // Five characters cannot be a code, so the request is malformed. The next row has six and gets
    // as far as the check against the codes sent, which is why its answer differs.
    QTest::newRow("sms code of five characters")
        << QJsonObject{{QStringLiteral("phone"), kWangPhone},
                       {QStringLiteral("login_type"), QStringLiteral("sms_code")},
                       {QStringLiteral("verification_code"), QStringLiteral("12345")}}
        << 400 << "INVALID_REQUEST";
    QTest::newRow("sms code never sent")
        << QJsonObject{{QStringLiteral("phone"), kWangPhone},
                       {QStringLiteral("login_type"), QStringLiteral("sms_code")},
                       {QStringLiteral("verification_code"), QStringLiteral("123456")}}
        << 400 << "INVALID_PHONE_CODE";
    // No code was sent to this phone either, yet the answer is USER_NOT_FOUND: the user is looked
    // up before the code is checked.
    QTest::newRow("sms code for an unknown phone")
        << QJsonObject{{QStringLiteral("phone"), QStringLiteral("+8613900000009")},
                       {QStringLiteral("login_type"), QStringLiteral("sms_code")},
                       {QStringLiteral("verification_code"), QStringLiteral("123456")}}
        << 404 << "USER_NOT_FOUND";
}

void SignInTest::loginErrors()
{
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    QFETCH(QString, code);
    const TestResponse response = m_client->post(QStringLiteral("/auth/login"), body);
    QCOMPARE(response.status, status);
    QCOMPARE(response.code(), code);
}

// Signs in with a code instead of a password. The code has to be requested for the scene login,
// because a code of another scene is refused here.
void SignInTest::smsLoginUsesTheLoginCode()
{
    const QString code = requestCode(*m_client, kEmilyPhone, QStringLiteral("login"));
    QCOMPARE(code.size(), 6);
    const TestResponse response = m_client->post(
        QStringLiteral("/auth/login"), {{QStringLiteral("phone"), kEmilyPhone},
                                        {QStringLiteral("login_type"), QStringLiteral("sms_code")},
                                        {QStringLiteral("verification_code"), code}});
    QVERIFY2(response.isOk(), response.body.constData());
    QCOMPARE(sessionOf(response).userId, kEmilyId);
}

// The values of a row are matched to the columns by position and type, so a new column has to be
// added at the same place in each row.
void SignInTest::registerErrors_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("codeScene"); // the scene of the code sent first; "" sends none
    QTest::addColumn<bool>("wrongCode");
    QTest::addColumn<QJsonValue>("agreeTerms");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    const QString fresh = QStringLiteral("+8613912345678");
    // Eight characters with letters and digits, enough to be accepted. The rows below that spoil
    // the password differ in length or in the kinds of characters.
    const QString good = QStringLiteral("abcd1234");
    QTest::newRow("valid") << fresh << good << good << "register" << false << QJsonValue(true)
                           << 200 << "OK";
    // No code is requested in this row, because /auth/phone-code would itself refuse to send a
    // register code to a known phone. The answer still is 409, so the taken phone is reported
    // ahead of the missing code.
    QTest::newRow("phone taken") << kWangPhone << good << good << "" << false << QJsonValue(true)
                                 << 409 << "PHONE_ALREADY_EXISTS";
    // Six characters with both a letter and a digit, so only the length is wrong.
    QTest::newRow("password of 6")
        << fresh << "abc123"
        << "abc123"
        << "register" << false << QJsonValue(true) << 400 << "INVALID_REQUEST";
    // Ten letters, ten digits and one more letter make 21 characters, which is over the limit
    // though the mix is right.
    QTest::newRow("password of 21")
        << fresh << "abcdefghij1234567890k"
        << "abcdefghij1234567890k"
        << "register" << false << QJsonValue(true) << 400 << "INVALID_REQUEST";
    QTest::newRow("no digit") << fresh << "abcdefgh"
                              << "abcdefgh"
                              << "register" << false << QJsonValue(true) << 400
                              << "INVALID_REQUEST";
    QTest::newRow("no letter") << fresh << "12345678"
                               << "12345678"
                               << "register" << false << QJsonValue(true) << 400
                               << "INVALID_REQUEST";
    // Both texts would pass as passwords on their own; only the difference between them is
    // refused.
    QTest::newRow("confirmation differs")
        << fresh << good << "abcd12345"
        << "register" << false << QJsonValue(true) << 400 << "INVALID_REQUEST";
    QTest::newRow("terms not agreed") << fresh << good << good << "register" << false
                                      << QJsonValue(false) << 400 << "INVALID_REQUEST";
    // The undefined value tells the test to leave agree_terms out of the body. Leaving it out
    // counts the same as not agreeing.
    QTest::newRow("terms missing") << fresh << good << good << "register" << false
                                   << QJsonValue(QJsonValue::Undefined) << 400 << "INVALID_REQUEST";
    QTest::newRow("wrong code") << fresh << good << good << "register" << true << QJsonValue(true)
                                << 400 << "INVALID_PHONE_CODE";
    // The test then sends its default "000000", which is well formed, so the answer is about the
    // code and not about the request.
    QTest::newRow("no code sent") << fresh << good << good << "" << false << QJsonValue(true) << 400
                                  << "INVALID_PHONE_CODE";
}

// Gets a real code first when the row names a scene, even in rows that expect another failure. The
// code is then good, and the refusal comes from the field the row has spoiled.
void SignInTest::registerErrors()
{
    QFETCH(QString, phone);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, codeScene);
    QFETCH(bool, wrongCode);
    QFETCH(QJsonValue, agreeTerms);
    QFETCH(int, status);
    QFETCH(QString, code);

    QString verificationCode = QStringLiteral("000000");
    if (!codeScene.isEmpty()) {
        verificationCode = requestCode(*m_client, phone, codeScene);
        // The wrong code must differ from the sent one and still have six digits. Normally that is
        // 000000; if the server happened to send 000000, it is 111111.
        if (wrongCode)
            verificationCode = verificationCode == QLatin1String("000000")
                                   ? QStringLiteral("111111")
                                   : QStringLiteral("000000");
    }
    QJsonObject body{{QStringLiteral("phone"), phone},
                     {QStringLiteral("password"), password},
                     {QStringLiteral("confirm_password"), confirmation},
                     {QStringLiteral("verification_code"), verificationCode}};
    // An undefined value cannot be stored in a JSON object, so the key is added only when the row
    // has a value for it.
    if (!agreeTerms.isUndefined())
        body.insert(QStringLiteral("agree_terms"), agreeTerms);
    const TestResponse response = m_client->post(QStringLiteral("/auth/register"), body);
    QCOMPARE(response.status, status);
    QCOMPARE(response.code(), code);
}

// Registers a new phone under a Russian client language and checks what the server filled in by
// itself, then signs in again with the chosen password.
void SignInTest::registerCreatesAUserInTheSignUpLanguage()
{
    const QString phone = QStringLiteral("+79990001122");
    const QString code = requestCode(*m_client, phone, QStringLiteral("register"));
    m_client->setLanguage(QStringLiteral("ru-RU"));
    const TestResponse response =
        m_client->post(QStringLiteral("/auth/register"),
                       {{QStringLiteral("phone"), phone},
                        {QStringLiteral("password"), QStringLiteral("Privet2024")},
                        {QStringLiteral("confirm_password"), QStringLiteral("Privet2024")},
                        {QStringLiteral("verification_code"), code},
                        {QStringLiteral("agree_terms"), true}});
    // Put back before the first check, since a failed check leaves the function at once and the
    // shared client would carry Russian into the next tests.
    m_client->setLanguage(QStringLiteral("en-US"));
    QVERIFY2(response.isOk(), response.body.constData());
    const QJsonObject user = response.data().value(QStringLiteral("user")).toObject();
    // The id is the letter u and exactly seven digits.
    QVERIFY(QRegularExpression(QStringLiteral("^u[0-9]{7}$"))
                .match(user.value(QStringLiteral("id")).toString())
                .hasMatch());
    // The request language ru-RU is shortened to its language part, which serves as the locale and
    // as the translation target.
    QCOMPARE(user.value(QStringLiteral("locale")).toString(), QStringLiteral("ru"));
    QCOMPARE(user.value(QStringLiteral("translation_target_language")).toString(),
             QStringLiteral("ru"));
    QCOMPARE(user.value(QStringLiteral("translation_auto")).toBool(), true);
    QCOMPARE(user.value(QStringLiteral("account_type")).toString(), QStringLiteral("personal"));
    const QString name = user.value(QStringLiteral("display_name")).toString();
    // The name made up for the user must not give the phone number away. A name like
    // "+79990001122" matches this expression and fails the test, as would any name of seven or
    // more bare digits.
    QVERIFY2(!QRegularExpression(QStringLiteral("^\\+?[0-9]{7,}$")).match(name).hasMatch(),
             qPrintable(name));

    // Signed in at once, and able to sign in again with the password.
    QCOMPARE(sessionOf(m_client->post(QStringLiteral("/auth/login"),
                                      passwordLogin(phone, QStringLiteral("Privet2024"))))
                 .userId,
             user.value(QStringLiteral("id")).toString());
}

// Spends one code on a reset and then follows the effects: the old password stops working, the new
// one works, and the code cannot be used again.
void SignInTest::forgotPasswordReplacesThePassword()
{
    const QString code = requestCode(*m_client, kWangPhone, QStringLiteral("forgot_password"));
    // Sends the same new password each time, so the calls differ only in the code and the phone.
    const auto reset = [&](const QString& verificationCode, const QString& phone = kWangPhone) {
        return m_client->post(
            QStringLiteral("/auth/password/forgot"),
            {{QStringLiteral("phone"), phone},
             {QStringLiteral("verification_code"), verificationCode},
             {QStringLiteral("new_password"), QStringLiteral("NewPass2024")},
             {QStringLiteral("confirm_password"), QStringLiteral("NewPass2024")}});
    };
    // This attempt fails on the phone and must not use up Wang's code, which the next call needs.
    QCOMPARE(reset(code, QStringLiteral("+8613900000009")).code(),
             QStringLiteral("USER_NOT_FOUND"));
    const TestResponse done = reset(code);
    QVERIFY2(done.isOk(), done.body.constData());
    QCOMPARE(m_client->post(QStringLiteral("/auth/login"), passwordLogin(kWangPhone, kDemoPassword))
                 .code(),
             QStringLiteral("INVALID_CREDENTIAL"));
    QVERIFY(m_client
                ->post(QStringLiteral("/auth/login"),
                       passwordLogin(kWangPhone, QStringLiteral("NewPass2024")))
                .isOk());
    // The code was spent by the successful reset, so a second use is answered like a wrong code.
    QCOMPARE(reset(code).code(), QStringLiteral("INVALID_PHONE_CODE"));
}

void SignInTest::phoneCodeErrors_data()
{
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    // Builds the body of a request. An undefined captcha leaves the key out, which is not the same
    // as sending an empty one.
    const auto request = [](const QString& phone, const QString& scene, const QJsonValue& captcha) {
        QJsonObject body{{QStringLiteral("phone"), phone}, {QStringLiteral("scene"), scene}};
        if (!captcha.isUndefined())
            body.insert(QStringLiteral("captcha"), captcha);
        return body;
    };
    const QString fresh = QStringLiteral("+12125550199");
    // Each of the three copies starts from a valid captcha and changes one field: a text made
    // empty, a time given as a number, and a lot_number of "fail", which the server refuses on
    // purpose.
    QJsonObject emptyField = validCaptcha();
    emptyField.insert(QStringLiteral("pass_token"), QString());
    QJsonObject numericTime = validCaptcha();
    numericTime.insert(QStringLiteral("gen_time"), 1714550000);
    QJsonObject marked = validCaptcha();
    marked.insert(QStringLiteral("lot_number"), QStringLiteral("fail"));

    // The scene decides which phones are welcome. For register the phone must be new, for login
    // and forgot_password it must belong to a user, so the same number gets OK here and 404 in the
    // login row.
    QTest::newRow("register a new phone")
        << request(fresh, QStringLiteral("register"), validCaptcha()) << 200 << "OK";
    QTest::newRow("register a known phone")
        << request(kWangPhone, QStringLiteral("register"), validCaptcha()) << 409
        << "PHONE_ALREADY_EXISTS";
    QTest::newRow("login with an unknown phone")
        << request(fresh, QStringLiteral("login"), validCaptcha()) << 404 << "USER_NOT_FOUND";
    QTest::newRow("reset with an unknown phone")
        << request(fresh, QStringLiteral("forgot_password"), validCaptcha()) << 404
        << "USER_NOT_FOUND";
    QTest::newRow("reset with a known phone")
        << request(kAnnaPhone, QStringLiteral("forgot_password"), validCaptcha()) << 200 << "OK";
    // The phone and the captcha are good, so the refusal is about the scene name alone.
    QTest::newRow("unknown scene") << request(kWangPhone, QStringLiteral("signup"), validCaptcha())
                                   << 400 << "INVALID_REQUEST";
    QTest::newRow("bad phone") << request(QStringLiteral("+123456"), QStringLiteral("login"),
                                          validCaptcha())
                               << 400 << "INVALID_REQUEST";
    // The phone and the scene are those of the first row, which succeeds, so the captcha is the
    // only cause of the failures from here on. All five ways of spoiling it share one code.
    QTest::newRow("no captcha") << request(fresh, QStringLiteral("register"), QJsonValue::Undefined)
                                << 400 << "INVALID_CAPTCHA";
    QTest::newRow("captcha not an object")
        << request(fresh, QStringLiteral("register"), QStringLiteral("token")) << 400
        << "INVALID_CAPTCHA";
    QTest::newRow("captcha field empty")
        << request(fresh, QStringLiteral("register"), emptyField) << 400 << "INVALID_CAPTCHA";
    QTest::newRow("captcha time as a number")
        << request(fresh, QStringLiteral("register"), numericTime) << 400 << "INVALID_CAPTCHA";
    QTest::newRow("captcha marked to fail")
        << request(fresh, QStringLiteral("register"), marked) << 400 << "INVALID_CAPTCHA";
}

void SignInTest::phoneCodeErrors()
{
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    QFETCH(QString, code);
    const TestResponse response = m_client->post(QStringLiteral("/auth/phone-code"), body);
    QCOMPARE(response.status, status);
    QCOMPARE(response.code(), code);
    // Only a sent code comes with a waiting time. Its 60 seconds are the limit that
    // phoneCodeIsRateLimited() steps over.
    if (status == 200)
        QCOMPARE(response.data().value(QStringLiteral("resend_after")).toInt(), 60);
}

// Sends one unchanged body with the switch on and again with it off, so the switch alone explains
// the different answers.
void SignInTest::captchaSwitchMakesItUnavailable()
{
    const QJsonObject body{{QStringLiteral("phone"), kWangPhone},
                           {QStringLiteral("scene"), QStringLiteral("login")},
                           {QStringLiteral("captcha"), validCaptcha()}};
    QVERIFY(
        m_client
            ->dev("POST", QStringLiteral("/__dev/captcha"), {{QStringLiteral("unavailable"), true}})
            .isOk());
    const TestResponse refused = m_client->post(QStringLiteral("/auth/phone-code"), body);
    QCOMPARE(refused.status, 503);
    QCOMPARE(refused.code(), QStringLiteral("CAPTCHA_UNAVAILABLE"));
    QVERIFY(m_client
                ->dev("POST", QStringLiteral("/__dev/captcha"),
                      {{QStringLiteral("unavailable"), false}})
                .isOk());
    // It follows the refusal with no clock step in between, so a refused request must not start
    // the 60 second wait for the next code.
    QVERIFY(m_client->post(QStringLiteral("/auth/phone-code"), body).isOk());
}

void SignInTest::phoneCodeIsRateLimited()
{
    const QString first = requestCode(*m_client, kWangPhone, QStringLiteral("login"));
    const TestResponse again = m_client->post(QStringLiteral("/auth/phone-code"),
                                              {{QStringLiteral("phone"), kWangPhone},
                                               {QStringLiteral("scene"), QStringLiteral("login")},
                                               {QStringLiteral("captcha"), validCaptcha()}});
    // The first code went out a moment ago, so this request falls within its 60 seconds.
    QCOMPARE(again.status, 429);
    QCOMPARE(again.code(), QStringLiteral("PHONE_CODE_TOO_FREQUENT"));
    // Another scene of the same phone is counted on its own.
    QVERIFY(!requestCode(*m_client, kWangPhone, QStringLiteral("forgot_password")).isEmpty());

    // One second more than the wait, so the same phone and scene may ask again. The first code is
    // only 61 seconds old and has not expired, which matters for the check below.
    m_server->clock().advanceMs(61 * 1000);
    const QString second = requestCode(*m_client, kWangPhone, QStringLiteral("login"));
    QCOMPARE(second.size(), 6);
    // Two codes of six digits can be equal by chance. The first one would then be valid as the
    // second, and expecting a refusal would be wrong.
    if (second != first) {
        // The new code replaced the old one.
        const TestResponse old =
            m_client->post(QStringLiteral("/auth/login"),
                           {{QStringLiteral("phone"), kWangPhone},
                            {QStringLiteral("login_type"), QStringLiteral("sms_code")},
                            {QStringLiteral("verification_code"), first}});
        QCOMPARE(old.code(), QStringLiteral("INVALID_PHONE_CODE"));
    }
}

void SignInTest::phoneCodeExpires()
{
    const QString code = requestCode(*m_client, kWangPhone, QStringLiteral("login"));
    // Five minutes, 300000 ms, is the whole life of a code. An expired code is answered like a
    // wrong one, not with a code of its own.
    m_server->clock().advanceMs(5 * 60 * 1000);
    const TestResponse late = m_client->post(
        QStringLiteral("/auth/login"), {{QStringLiteral("phone"), kWangPhone},
                                        {QStringLiteral("login_type"), QStringLiteral("sms_code")},
                                        {QStringLiteral("verification_code"), code}});
    QCOMPARE(late.code(), QStringLiteral("INVALID_PHONE_CODE"));
}

void SignInTest::phoneCodeDiesAfterFiveWrongTries()
{
    const QString code = requestCode(*m_client, kWangPhone, QStringLiteral("login"));
    // The wrong code needs to differ from the real one whatever the server sent: it is 999999, or
    // 999998 if the real one is 999999.
    const QString wrong =
        code == QLatin1String("999999") ? QStringLiteral("999998") : QStringLiteral("999999");
    const auto tryCode = [&](const QString& attempt) {
        return m_client->post(QStringLiteral("/auth/login"),
                              {{QStringLiteral("phone"), kWangPhone},
                               {QStringLiteral("login_type"), QStringLiteral("sms_code")},
                               {QStringLiteral("verification_code"), attempt}});
    };
    // Five failures are needed to kill the code. Each is answered as a plain wrong code, with no
    // hint of how many tries are left.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(tryCode(wrong).code(), QStringLiteral("INVALID_PHONE_CODE"));
    // The right code now gets the same answer. It was not used and the clock was not moved, so the
    // wrong tries are what killed it.
    QCOMPARE(tryCode(code).code(), QStringLiteral("INVALID_PHONE_CODE"));
}

// Uses a code first in the wrong scene and then twice in the right one, and only the first use in
// the right scene may succeed.
void SignInTest::phoneCodeIsSingleUseAndPerScene()
{
    const QString code = requestCode(*m_client, kAnnaPhone, QStringLiteral("forgot_password"));
    const QJsonObject smsLogin{{QStringLiteral("phone"), kAnnaPhone},
                               {QStringLiteral("login_type"), QStringLiteral("sms_code")},
                               {QStringLiteral("verification_code"), code}};
    // The code is real and fresh but was sent for forgot_password, so a login must not accept it.
    QCOMPARE(m_client->post(QStringLiteral("/auth/login"), smsLogin).code(),
             QStringLiteral("INVALID_PHONE_CODE"));

    // Can be requested right after the other code, as the waiting time is kept for each scene
    // separately.
    const QString loginCode = requestCode(*m_client, kAnnaPhone, QStringLiteral("login"));
    QJsonObject withLoginCode = smsLogin;
    // insert() replaces the value under an existing key, so the login body changes in nothing but
    // the code.
    withLoginCode.insert(QStringLiteral("verification_code"), loginCode);
    QVERIFY(m_client->post(QStringLiteral("/auth/login"), withLoginCode).isOk());
    QCOMPARE(m_client->post(QStringLiteral("/auth/login"), withLoginCode).code(),
             QStringLiteral("INVALID_PHONE_CODE"));
}

void SignInTest::fixedCodeInDevelopmentMode()
{
    // The setting is given to a server of this test only, so the shared one goes on without a
    // fixed code. Both locals end with the test, the client before the server it talks to.
    TestServer server({{QStringLiteral("fixed_phone_code"), QStringLiteral("123456")}});
    QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
    TestClient client(server.baseUrl(), server.devKey());
    QCOMPARE(requestCode(client, kWangPhone, QStringLiteral("login")), QStringLiteral("123456"));
}

// Supplies main() with a QCoreApplication for the event loop. As the class with Q_OBJECT is in
// this .cpp file, its generated .moc has to be included after it.
QTEST_GUILESS_MAIN(SignInTest)
#include "sign_in_test.moc"
