/*
 * Checks how a user is read from and written to JSON, and what an auth state holds in each status.
 * A user needs only a text id: a missing or null field takes its default, while a value of the
 * wrong type fails the whole read. The last test reads the same values by property name through
 * Qt's meta-object system, the way QML does.
 */
#include "core/network/json_decode_error.h"
#include "features/auth/models/auth_state.h"
#include "features/auth/models/auth_user.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Broken JSON gives an empty object, so a typing mistake in a test's text shows up as a missing
// id.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class AuthModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyAnIdGivesTheDefaults()
    {
        const AuthUser user = AuthUser::fromJson(object("{\"id\":\"u1\"}"));
        QCOMPARE(user.id, QStringLiteral("u1"));
        QCOMPARE(user.email, QString());
        QCOMPARE(user.displayName, QString());
        QCOMPARE(user.accountType, QStringLiteral("personal"));
        QCOMPARE(user.locale, QStringLiteral("en"));
        QCOMPARE(user.translationTargetLanguage, QStringLiteral("en"));
        QVERIFY(user.translationAuto);
        QVERIFY(user.translationShowOriginal);
        QCOMPARE(user.status, QStringLiteral("active"));
        QVERIFY(!user.createdAtMicros);

        const QJsonObject json = user.toJson();
        // Fourteen of the fifteen fields. Empty texts are written too; only a missing creation
        // time is left out.
        QCOMPARE(json.size(), 14);
        QVERIFY(!json.contains("created_at"));
        QCOMPARE(json.value("email").toString(), QString());
        // The defaults, once written out, must read back as the same user.
        QCOMPARE(AuthUser::fromJson(json), user);
    }

    // The two switches are false and the languages are not "en", so a field that is skipped on
    // reading would fall back to its default and break a comparison.
    void everyFieldRoundTrips()
    {
        const QJsonObject sent = object(
            "{\"id\":\"u2\",\"email\":\"a@b.c\",\"phone\":\"+8613800000000\",\"display_name\":"
            "\"李雷\","
            "\"avatar_url\":\"https://cdn.test/"
            "a.png\",\"gender\":\"male\",\"country\":\"CN\",\"bio\":\"hi\","
            "\"account_type\":\"personal\",\"locale\":\"zh\",\"translation_auto\":false,"
            "\"translation_target_language\":\"zh-Hant-TW\",\"translation_show_original\":false,"
            "\"status\":\"active\",\"created_at\":\"2024-05-01T16:30:00.5+08:00\"}");
        const AuthUser user = AuthUser::fromJson(sent);
        QCOMPARE(user.translationTargetLanguage, QStringLiteral("zh-Hant-TW"));
        QVERIFY(!user.translationAuto);
        const QJsonObject written = user.toJson();
        // Times are written in UTC with milliseconds: 16:30:00.5 at +08:00 is 08:30:00.500Z.
        QCOMPARE(written.value("created_at").toString(),
                 QStringLiteral("2024-05-01T08:30:00.500Z"));
        QCOMPARE(AuthUser::fromJson(written), user);
        QCOMPARE(user.createdAtDateTime(),
                 QDateTime::fromString("2024-05-01T08:30:00.500Z", Qt::ISODateWithMs));
    }

    // A creation time that is text but no date is dropped and the user is still read. A number in
    // the same field is a type error, as wrongTypesFail_data() shows.
    void nullsTakeTheDefaultsAndBadDatesAreDropped()
    {
        const AuthUser user =
            AuthUser::fromJson(object("{\"id\":\"u3\",\"locale\":null,\"translation_auto\":null,"
                                      "\"created_at\":\"not a date\"}"));
        QCOMPARE(user.locale, QStringLiteral("en"));
        QVERIFY(user.translationAuto);
        QVERIFY(!user.createdAtMicros);
    }

    // Nothing is converted: the text "true" is no boolean and a phone made of digits is no text.
    // Null, which other fields accept, is an error for the id.
    void wrongTypesFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("missing id") << QByteArray("{\"email\":\"a\"}");
        QTest::newRow("null id") << QByteArray("{\"id\":null}");
        QTest::newRow("numeric id") << QByteArray("{\"id\":42}");
        QTest::newRow("boolean as text")
            << QByteArray("{\"id\":\"u\",\"translation_auto\":\"true\"}");
        QTest::newRow("text as number") << QByteArray("{\"id\":\"u\",\"phone\":8613800000000}");
        QTest::newRow("date as number") << QByteArray("{\"id\":\"u\",\"created_at\":1714552200}");
        QTest::newRow("object for a text") << QByteArray("{\"id\":\"u\",\"bio\":{}}");
    }

    void wrongTypesFail()
    {
        QFETCH(QByteArray, json);
        // Requires JsonDecodeError itself; another exception type fails the test.
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError,
                                 AuthUser::fromJson(QJsonDocument::fromJson(json).object()));
    }

    // The first text that is not empty wins, in the order phone, e-mail, id. The id is "u9" in
    // every row, so it shows only when both others are empty.
    void accountLabel_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("expected");
        QTest::newRow("phone first") << "+1555"
                                     << "a@b.c"
                                     << "+1555";
        QTest::newRow("then e-mail") << ""
                                     << "a@b.c"
                                     << "a@b.c";
        QTest::newRow("then id") << ""
                                 << ""
                                 << "u9";
    }

    void accountLabel()
    {
        QFETCH(QString, phone);
        QFETCH(QString, email);
        AuthUser user;
        user.id = QStringLiteral("u9");
        user.phone = phone;
        user.email = email;
        QTEST(user.accountLabel(), "expected");
    }

    void statesCarryWhatTheirStatusAllows()
    {
        // A default state means the session is not known yet, which is different from signed out.
        QCOMPARE(AuthState().status(), AuthStatus::loading);
        QVERIFY(!AuthState().user());
        QVERIFY(!AuthState().errorKey());

        AuthUser user;
        user.id = QStringLiteral("u1");
        const AuthState signedIn = AuthState::authenticated(user);
        QCOMPARE(signedIn.status(), AuthStatus::authenticated);
        QCOMPARE(signedIn.user(), user);
        QVERIFY(!signedIn.errorKey());

        const AuthState failed =
            AuthState::unauthenticated(QStringLiteral("errorInvalidCredential"));
        QCOMPARE(failed.status(), AuthStatus::unauthenticated);
        QVERIFY(!failed.user());
        QCOMPARE(failed.errorKeyOrEmpty(), QStringLiteral("errorInvalidCredential"));
        // The error key takes part in the comparison, so a failed sign-in is not equal to a plain
        // signed-out state.
        QVERIFY(failed != AuthState::unauthenticated());
    }

    // Looks the properties up by name, so renaming one fails here even though the C++ callers
    // would still compile.
    void statesReadFromTheMetaObject()
    {
        AuthUser user;
        user.id = QStringLiteral("u1");
        user.displayName = QStringLiteral("Ann");
        const AuthState state = AuthState::authenticated(user);
        const QMetaObject& meta = AuthState::staticMetaObject;
        const QVariant status = meta.property(meta.indexOfProperty("status")).readOnGadget(&state);
        QCOMPARE(status.value<AuthStatus>(), AuthStatus::authenticated);
        // The user comes out of the state as a value in a QVariant and is then read through its
        // own meta-object.
        const QVariant readUser = meta.property(meta.indexOfProperty("user")).readOnGadget(&state);
        const AuthUser fromMeta = readUser.value<AuthUser>();
        QCOMPARE(fromMeta.displayName, QStringLiteral("Ann"));
        const QMetaObject& userMeta = AuthUser::staticMetaObject;
        // Neither phone nor e-mail is set, so the label is the id; the display name "Ann" is not
        // used for it.
        QCOMPARE(userMeta.property(userMeta.indexOfProperty("accountLabel"))
                     .readOnGadget(&fromMeta)
                     .toString(),
                 QStringLiteral("u1"));
    }
};

QTEST_GUILESS_MAIN(AuthModelsTest)
#include "tst_auth_models.moc"
