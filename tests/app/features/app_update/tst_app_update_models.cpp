// The update check's answer as the client reads it, and what the installer lets through to the
// system's URL opener.

#include "app/core/network/fake_package_info.h"
#include "core/network/json_decode_error.h"
#include "features/app_update/data/app_update_installer.h"
#include "features/app_update/models/app_update_info.h"
#include "features/app_update/models/installed_version.h"
#include "support/fake_url_opener.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// Malformed text, or a root that is not an object, gives an empty object instead of an error. A
// typo in a row's JSON would therefore reach the decoder looking like the "{}" case.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

// Each slot ending in `_data` fills the table for the slot of the same name, which Qt Test then
// runs once per row. The two must agree on column names and types, because QFETCH looks columns up
// by both.
class TestAppUpdateModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodesTheAnswer_data();
    void decodesTheAnswer();
    void wrongTypesInTheReleaseFail_data();
    void wrongTypesInTheReleaseFail();
    void releaseFields();
    void notesForALanguage_data();
    void notesForALanguage();
    void installedVersion_data();
    void installedVersion();
    void installerOpensOnlyWebAddresses_data();
    void installerOpensOnlyWebAddresses();
    void installerFailures();
};

void TestAppUpdateModels::decodesTheAnswer_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("hasUpdate");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("hasRelease");

    // Spliced in as the last member, so a row using it has to end its own text with a comma and
    // add the closing brace.
    const QByteArray release = R"("release": {"version": "2.0.0", "build": 20})";
    QTest::newRow("update") << R"({"has_update": true, "force": false, )" + release + "}" << true
                            << false << true;
    QTest::newRow("forced") << R"({"has_update": true, "force": true, )" + release + "}" << true
                            << true << true;
    QTest::newRow("no update") << QByteArray(R"({"has_update": false, "force": false})") << false
                               << false << false;
    // Without a release there is nothing to offer, so both flags decode as false although the
    // answer sends true for both.
    QTest::newRow("update without a release")
        << QByteArray(R"({"has_update": true, "force": true})") << false << false << false;
    // A release that is not an object counts as absent. Only a wrong type inside a release object
    // throws, as wrongTypesInTheReleaseFail checks.
    QTest::newRow("release not an object")
        << QByteArray(R"({"has_update": true, "release": "2.0"})") << false << false << false;
    // Only a JSON true sets a flag; the text "true" and the number 1 do not. The release is still
    // decoded, so hasUpdate has to be tested separately from its presence.
    QTest::newRow("has_update as text")
        << R"({"has_update": "true", )" + release + "}" << false << false << true;
    // Here `force` is a real true and still comes out false, because a forced update requires
    // hasUpdate.
    QTest::newRow("has_update as number")
        << R"({"has_update": 1, "force": true, )" + release + "}" << false << false << true;
    QTest::newRow("force as text")
        << R"({"has_update": true, "force": "yes", )" + release + "}" << true << false << true;
    QTest::newRow("empty data") << QByteArray("{}") << false << false << false;
}

void TestAppUpdateModels::decodesTheAnswer()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, hasUpdate);
    QFETCH(bool, force);
    QFETCH(bool, hasRelease);

    const AppUpdateInfo info = AppUpdateInfo::fromJson(json(data.constData()));
    QCOMPARE(info.hasUpdate, hasUpdate);
    QCOMPARE(info.force, force);
    QCOMPARE(info.release.has_value(), hasRelease);
}

// Each row holds a single field of the wrong type. Missing fields are accepted, as `bare` in
// releaseFields shows, so the type alone must cause the failure.
void TestAppUpdateModels::wrongTypesInTheReleaseFail_data()
{
    QTest::addColumn<QByteArray>("release");
    QTest::newRow("version as number") << QByteArray(R"({"version": 2})");
    QTest::newRow("build as text") << QByteArray(R"({"build": "20"})");
    QTest::newRow("store_url as object") << QByteArray(R"({"store_url": {}})");
    QTest::newRow("download_url as bool") << QByteArray(R"({"download_url": true})");
    QTest::newRow("file_sha256 as array") << QByteArray(R"({"file_sha256": []})");
    QTest::newRow("file_size as text") << QByteArray(R"({"file_size": "12"})");
}

void TestAppUpdateModels::wrongTypesInTheReleaseFail()
{
    QFETCH(QByteArray, release);
    const QByteArray data = R"({"has_update": true, "release": )" + release + "}";
    // json() does not throw on bad input, so the exception can only come from decoding the
    // release.
    QVERIFY_THROWS_EXCEPTION(JsonDecodeError, AppUpdateInfo::fromJson(json(data.constData())));
}

void TestAppUpdateModels::releaseFields()
{
    // One answer gathers the values that are adjusted rather than refused: text is trimmed, the
    // hash is also lowercased, 21.9 is cut to 21, and a null download_url becomes an empty string,
    // whereas a boolean there throws.
    const AppRelease release = AppUpdateInfo::fromJson(json(R"({
        "has_update": true,
        "release": {"version": "  2.1.0 ", "build": 21.9, "store_url": " https://s.example/a ",
                    "file_sha256": " ABCDEF ", "file_size": 1e30, "download_url": null,
                    "notes": {"en": "Faster", "zh": null, "ru": 3, "de": {"a": 1}}}})"))
                                   .release.value();
    QCOMPARE(release.version, QStringLiteral("2.1.0"));
    QCOMPARE(release.build, 21);
    QCOMPARE(release.storeUrl, QStringLiteral("https://s.example/a"));
    QCOMPARE(release.fileSha256, QStringLiteral("abcdef"));
    // 1e30 is far above the qint64 limit of about 9.2e18. Converting such a double directly is
    // undefined in C++, so the decoder has to clamp it first.
    QCOMPARE(release.fileSize, std::numeric_limits<qint64>::max());
    QCOMPARE(release.downloadUrl, QString());
    QCOMPARE(release.notes.value("en"), QStringLiteral("Faster"));
    QCOMPARE(release.notes.value("zh"), QString());
    // Notes are looser than the other fields: a number becomes its text and an object becomes
    // compact JSON, so one odd translation does not make the whole answer fail.
    QCOMPARE(release.notes.value("ru"), QStringLiteral("3"));
    QCOMPARE(release.notes.value("de"), QStringLiteral("{\"a\":1}"));

    // Notes of the wrong type give an empty map instead of an exception, and a missing version and
    // build fall back to an empty string and 0.
    const AppRelease bare =
        AppUpdateInfo::fromJson(json(R"({"has_update": true, "release": {"notes": []}})"))
            .release.value();
    QCOMPARE(bare.version, QString());
    QCOMPARE(bare.build, 0);
    QVERIFY(bare.notes.isEmpty());
}

void TestAppUpdateModels::notesForALanguage_data()
{
    // QVariantMap keeps its keys sorted, so the order in which a row lists its languages has no
    // influence on the result.
    QTest::addColumn<QVariantMap>("notes");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("shown");

    // The lookup tries the requested language, then "en", then "zh", and trims the text it
    // returns.
    QTest::newRow("own language") << QVariantMap{{"ru", " Быстрее "}, {"en", "Faster"}} << "ru"
                                  << "Быстрее";
    QTest::newRow("english next") << QVariantMap{{"en", "Faster"}, {"zh", "更快"}} << "ru"
                                  << "Faster";
    // Blank text counts as missing. "   " trims to nothing, so the search moves on from English to
    // Chinese.
    QTest::newRow("blank english, chinese shown")
        << QVariantMap{{"zh", "更快"}, {"en", "   "}} << "ru"
        << "更快";
    // German is neither requested nor a fallback, so the result is empty rather than whatever note
    // happens to exist.
    QTest::newRow("nothing") << QVariantMap{{"de", "Schneller"}} << "ru"
                             << "";
}

void TestAppUpdateModels::notesForALanguage()
{
    QFETCH(QVariantMap, notes);
    QFETCH(QString, language);
    QFETCH(QString, shown);
    AppRelease release;
    for (auto it = notes.begin(); it != notes.end(); ++it) {
        release.notes.insert(it.key(), it.value().toString());
    }
    QCOMPARE(release.notesFor(language), shown);
}

void TestAppUpdateModels::installedVersion_data()
{
    QTest::addColumn<QString>("buildNumber");
    QTest::addColumn<qint64>("build");
    QTest::addColumn<QString>("label");
    QTest::newRow("decimal") << "42" << qint64(42) << "1.2.0 (42)";
    // The whole text has to be a number; the leading 42 is not salvaged. Build 0 stands for an
    // unknown build, and the label then leaves out the parentheses.
    QTest::newRow("not a number") << "42a" << qint64(0) << "1.2.0";
    QTest::newRow("empty") << "" << qint64(0) << "1.2.0";
    // Parsing is fixed to base 10. Detecting the base from the prefix would give 16 here.
    QTest::newRow("hexadecimal") << "0x10" << qint64(0) << "1.2.0";
}

void TestAppUpdateModels::installedVersion()
{
    QFETCH(QString, buildNumber);
    QFETCH(qint64, build);
    QFETCH(QString, label);
    const InstalledVersion installed =
        InstalledVersion::fromPackageInfo(FakePackageInfo("1.2.0", buildNumber));
    QCOMPARE(installed.buildNumber, build);
    QCOMPARE(installed.label(), label);
}

void TestAppUpdateModels::installerOpensOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://store.example/app/123" << true;
    QTest::newRow("http") << "http://127.0.0.1:8787/store/macos/store/2" << true;
    // Without a scheme the text parses as a relative path, so there is no http or https to match.
    QTest::newRow("no scheme") << "store.example/app/123" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("not a uri") << "http://exa mple.com" << false;
    // This row and the next two are well-formed addresses that the system could hand to a program
    // other than a browser. They are refused by scheme, so a syntax check alone would not be
    // enough.
    QTest::newRow("local file") << "file:///usr/bin/xterm" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("another handler") << "ssh://host" << false;
}

void TestAppUpdateModels::installerOpensOnlyWebAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, opened);
    FakeUrlOpener opener;
    const AppUpdateInstaller installer(&opener);
    QCOMPARE(installer.openStore(url), opened);
    // The return value alone would not show that a refused address stayed away from the opener, so
    // the recorded calls are counted too: one when accepted, none when refused.
    QCOMPARE(opener.opened().size(), opened ? 1 : 0);
}

void TestAppUpdateModels::installerFailures()
{
    FakeUrlOpener opener;
    const AppUpdateInstaller installer(&opener);
    // The address is acceptable in all three cases, so each false comes from the opener: it
    // declines, it fails, or there is none. openStore has to report them all by its return value,
    // and a null opener must not be dereferenced.
    opener.setAccepts(false);
    QVERIFY(!installer.openStore(QStringLiteral("https://store.example")));
    opener.setFailing(true);
    QVERIFY(!installer.openStore(QStringLiteral("https://store.example")));
    QVERIFY(!AppUpdateInstaller(nullptr).openStore(QStringLiteral("https://store.example")));
}

QTEST_GUILESS_MAIN(TestAppUpdateModels)
#include "tst_app_update_models.moc"
