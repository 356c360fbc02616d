/*
 * Puts the static AppConfig through its loading rules: which source wins for a key, what a broken
 * configuration file leaves behind, how page addresses follow the API's host, and what a later
 * environment override changes. A typical case writes files to a temporary directory, passes them
 * to AppConfig::load with made-up build values and a made-up process environment, then compares
 * the getters. Cases about the program's own assets leave the asset root at its default. AppConfig
 * and the captured log outlive a single case, so configuration is reset before a fresh load and
 * the log is cleared before each row. Name mapping and dotenv parsing are checked directly,
 * without a load.
 */
#include "app/core/logger/captured_log.h"
#include "core/config/app_config.h"
#include "core/config/app_environment.h"
#include "core/config/build_config_values.h"
#include "core/config/dotenv_parser.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Values = QHash<QString, QString>;

// An asset directory with an environment file and configuration files.
class AssetDir {
public:
    // Creates both directories up front because QFile does not create missing parents. The
    // environment file itself is absent until a test writes it, which is how the "no file" rows
    // arise.
    AssetDir()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("assets/env"));
        QDir(m_dir.path()).mkpath(QStringLiteral("assets/config"));
    }

    // The trailing slash is part of the contract: write() appends relative paths directly to this
    // string.
    QString root() const { return m_dir.path() + u'/'; }

    // A failed open records a test failure and leaves only this function. The content reaches the
    // disk when the local QFile is destroyed on return, so a load that follows reads the complete
    // file.
    void write(const QString& relativePath, const QByteArray& content) const
    {
        QFile file(root() + relativePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // The environment name is used as the file name exactly as given, with its case and spaces, so
    // "Test" becomes assets/config/Test.json.
    void writeConfig(const QString& environment, const QByteArray& json) const
    {
        write(QStringLiteral("assets/config/") + environment + QStringLiteral(".json"), json);
    }

private:
    // Deletes the directory when destroyed, so an AssetDir has to stay in scope for as long as
    // AppConfig may read files below it.
    QTemporaryDir m_dir;
};

// The three-argument arg() substitutes in one pass, so a percent sign in one value cannot be taken
// for a later placeholder. Values go in unescaped and must not contain quotes or backslashes. An
// empty argument yields a member that is present but empty, not a missing one.
QByteArray configJson(const QString& api, const QString& cos, const QString& captcha)
{
    return QStringLiteral(
               "{\"apiBaseUrl\":\"%1\",\"cosPublicBaseUrl\":\"%2\",\"geetestCaptchaId\":\"%3\"}")
        .arg(api, cos, captcha)
        .toUtf8();
}

// Resets first, because a second AppConfig::load without a reset throws std::logic_error.
void load(const AssetDir& assets, const Values& build, const Values& environment, int certId = 0)
{
    AppConfig::resetForTesting();
    AppConfigSources sources;
    sources.assetRoot = assets.root();
    sources.buildValues = build;
    // Captures the map by value, so the function stays valid however long the sources are kept. A
    // name that is not in the map gives a null string, which stands for an unset variable.
    sources.processEnvironment = [environment](const QString& name) {
        return environment.value(name);
    };
    sources.pushApnsCertificateId = certId;
    AppConfig::load(sources);
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name, and init() runs before each row.
class AppConfigTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }
    // Checks for the presence or absence of a log line would otherwise see what earlier rows
    // logged.
    void init() { CapturedLog::install().clear(); }

    // The rows establish one precedence for each key: build value, process environment,
    // environment file, then the configuration file of the chosen environment. Keys are resolved
    // separately, so one load can mix sources.
    void sourcesApplyInTheirOrder_data()
    {
        QTest::addColumn<Values>("build");
        QTest::addColumn<Values>("environment");
        QTest::addColumn<QByteArray>("envFile");
        QTest::addColumn<QString>("expectedEnvironment");
        QTest::addColumn<QString>("expectedApi");
        QTest::addColumn<QString>("expectedCos");
        QTest::addColumn<QString>("expectedCaptcha");
        QTest::addColumn<QString>("expectedPushKey");

        // Null, as opposed to empty, tells the test to write no environment file at all.
        const QByteArray noFile;
        QTest::newRow("nothing set: dev and its file") << Values{} << Values{} << noFile << "dev"
                                                       << "https://dev.test"
                                                       << "https://cos.dev.test"
                                                       << "dev-captcha"
                                                       << "";
        QTest::newRow("build-time environment")
            << Values{{"APP_ENV", "prod"}} << Values{{"APP_ENV", "staging"}} << noFile << "prod"
            << "https://prod.test"
            << "https://cos.prod.test"
            << "prod-captcha"
            << "";
        QTest::newRow("process environment over the file")
            << Values{} << Values{{"APP_ENV", "staging"}, {"PUSH_APP_KEY", "from-env"}}
            << QByteArray("APP_ENV=prod\nPUSH_APP_KEY=from-file\n") << "staging"
            << "https://staging.test"
            << "https://cos.staging.test"
            << "staging-captcha"
            << "from-env";
        // Only the API address comes from the environment file here; the storage address and
        // captcha still come from staging.json. The row also covers a comment line, an export
        // prefix and a quoted value.
        QTest::newRow("environment file over the defaults")
            << Values{} << Values{}
            << QByteArray("# comment\nexport APP_ENV=staging\nAPI_BASE_URL=\"https://file.test\"\n")
            << "staging"
            << "https://file.test"
            << "https://cos.staging.test"
            << "staging-captcha"
            << "";
        // An empty value does not stop the search. APP_ENV is empty in all three sources, so the
        // lookup runs on to the default, dev, and dev.json supplies the addresses.
        QTest::newRow("empty values count as unset")
            << Values{{"APP_ENV", ""}, {"API_BASE_URL", ""}} << Values{{"APP_ENV", ""}}
            << QByteArray("APP_ENV=\n") << "dev"
            << "https://dev.test"
            << "https://cos.dev.test"
            << "dev-captcha"
            << "";
        // The process environment also sets API_BASE_URL, and loses to the build value.
        QTest::newRow("every key from the build")
            << Values{{"APP_ENV", "local"},
                      {"API_BASE_URL", "http://127.0.0.1:4000"},
                      {"COS_PUBLIC_BASE_URL", "http://127.0.0.1:4000/storage"},
                      {"GEETEST_CAPTCHA_ID", "build-captcha"},
                      {"PUSH_APP_KEY", "build-key"}}
            << Values{{"API_BASE_URL", "http://elsewhere"}} << noFile << "local"
            << "http://127.0.0.1:4000"
            << "http://127.0.0.1:4000/storage"
            << "build-captcha"
            << "build-key";
        // With nothing from the build, the process environment supplies the name and both
        // addresses, and the file's prod is ignored. The test writes no local.json, so the captcha
        // ends up empty.
        QTest::newRow("developer build run by scripts/run")
            << Values{}
            << Values{{"APP_ENV", "local"},
                      {"API_BASE_URL", "http://127.0.0.1:53111"},
                      {"COS_PUBLIC_BASE_URL", "http://127.0.0.1:53111/storage"}}
            << QByteArray("APP_ENV=prod\n") << "local"
            << "http://127.0.0.1:53111"
            << "http://127.0.0.1:53111/storage"
            << ""
            << "";
    }

    void sourcesApplyInTheirOrder()
    {
        QFETCH(Values, build);
        QFETCH(Values, environment);
        QFETCH(QByteArray, envFile);
        AssetDir assets;
        for (const char* name : {"dev", "staging", "prod"}) {
            const QString env = QString::fromLatin1(name);
            assets.writeConfig(env, configJson("https://" + env + ".test",
                                               "https://cos." + env + ".test", env + "-captcha"));
        }
        if (!envFile.isNull()) {
            assets.write(QStringLiteral("assets/env/.env"), envFile);
        }
        load(assets, build, environment);

        QTEST(AppConfig::environment(), "expectedEnvironment");
        QTEST(AppConfig::apiBaseUrl(), "expectedApi");
        QTEST(AppConfig::cosPublicBaseUrl(), "expectedCos");
        QTEST(AppConfig::geetestCaptchaId(), "expectedCaptcha");
        QTEST(AppConfig::pushAppKey(), "expectedPushKey");
        // Choosing an environment through the load sources does not count as an override; only
        // applyEnvironmentOverride sets that flag in these tests.
        QVERIFY(!AppConfig::isEnvironmentOverridden());
        // Compared in both directions: the skip line must appear when there is no environment file
        // and must be missing when there is one.
        QCOMPARE(CapturedLog::install().contains(QStringLiteral("Skip assets/env/.env")),
                 envFile.isNull());
    }

    // Separates a file that cannot be used, which is replaced by defaults as a whole and logged,
    // from single members that are absent or null, which take their defaults silently.
    void configurationFileFallsBackToItsDefaults_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QByteArray>("file"); // null: no file
        QTest::addColumn<QString>("expectedApi");
        QTest::addColumn<QString>("expectedCos");
        QTest::addColumn<bool>("warned");

        QTest::newRow("missing file") << "staging" << QByteArray() << "http://localhost:8080"
                                      << "" << true;
        QTest::newRow("not JSON") << "staging" << QByteArray("{nope") << "http://localhost:8080"
                                  << "" << true;
        QTest::newRow("not an object") << "staging" << QByteArray("[]") << "http://localhost:8080"
                                       << "" << true;
        QTest::newRow("one member not a text spoils the file")
            << "staging"
            << QByteArray("{\"apiBaseUrl\":\"https:\\/\\/a.test\",\"cosPublicBaseUrl\":3}")
            << "http://localhost:8080"
            << "" << true;
        // Here the file remains in use: the null address takes its default, while the valid
        // storage address is kept and no warning is logged.
        QTest::newRow("null and missing members take their defaults")
            << "staging"
            << QByteArray("{\"apiBaseUrl\":null,\"cosPublicBaseUrl\":\"https:\\/\\/c.test\"}")
            << "http://localhost:8080"
            << "https://c.test" << false;
        // For prod the fallback API address is empty, unlike the localhost address the staging
        // rows get.
        QTest::newRow("production never falls back to a local address")
            << "prod" << QByteArray("{nope") << ""
            << "" << true;
        // The choice of default ignores case and surrounding spaces, so " PROD " gets the empty
        // production address. The warning still quotes the name with its spaces, which is why the
        // test builds the expected message from the raw name.
        QTest::newRow("production spelled otherwise") << " PROD " << QByteArray() << ""
                                                      << "" << true;
    }

    void configurationFileFallsBackToItsDefaults()
    {
        QFETCH(QString, environment);
        QFETCH(QByteArray, file);
        QFETCH(QString, expectedApi);
        QFETCH(QString, expectedCos);
        QFETCH(bool, warned);
        AssetDir assets;
        if (!file.isNull()) {
            assets.writeConfig(environment, file);
        }
        load(assets, {{"APP_ENV", environment}}, {});
        QCOMPARE(AppConfig::apiBaseUrl(), expectedApi);
        QCOMPARE(AppConfig::cosPublicBaseUrl(), expectedCos);
        // None of the rows declares a captcha id, so its default, the empty string, is expected
        // throughout.
        QCOMPARE(AppConfig::geetestCaptchaId(), QString());
        QCOMPARE(CapturedLog::install().contains(
                     QStringLiteral("Failed to load assets/config/%1.json, using defaults")
                         .arg(environment)),
                 warned);
    }

    // The program's own assets: production unless the build names another backend, as the
    // build of scripts/run does, which also exports the local server's address.
    void shippedAssets_data()
    {
        QTest::addColumn<Values>("build");
        QTest::addColumn<Values>("environment");
        QTest::addColumn<QString>("expectedEnvironment");
        QTest::addColumn<QString>("expectedApi");
        QTest::addColumn<QString>("expectedAgreements");
        QTest::addColumn<QString>("expectedQrLogin");

        // Without any environment file the name would be dev, as the temporary-directory rows
        // show; prod here depends on the shipped environment file being found.
        QTest::newRow("nothing set") << Values{} << Values{} << "prod"
                                     << "https://api.kestrivo.example"
                                     << "https://www.kestrivo.example/agreements"
                                     << "https://app.kestrivo.example";
        // The page addresses are built on the API address after the process environment has
        // replaced it, so they carry port 41234 too.
        QTest::newRow("scripts/run")
            << Values{{"APP_ENV", "local"}} << Values{{"API_BASE_URL", "http://127.0.0.1:41234"}}
            << "local"
            << "http://127.0.0.1:41234"
            << "http://127.0.0.1:41234/agreements"
            << "http://127.0.0.1:41234/";
        QTest::newRow("local without a port") << Values{{"APP_ENV", "local"}} << Values{} << "local"
                                              << "http://127.0.0.1:8080"
                                              << "http://127.0.0.1:8080/agreements"
                                              << "http://127.0.0.1:8080/";
        // The build names only the environment, leaving API_BASE_URL open for the process
        // environment. The production pages do not move with it, unlike those of local.
        QTest::newRow("release build pins the name, not the address")
            << Values{{"APP_ENV", "prod"}}
            << Values{{"APP_ENV", "local"}, {"API_BASE_URL", "http://127.0.0.1:41234"}} << "prod"
            << "http://127.0.0.1:41234"
            << "https://www.kestrivo.example/agreements"
            << "https://app.kestrivo.example";
    }

    void shippedAssets()
    {
        QFETCH(Values, build);
        QFETCH(Values, environment);
        AppConfig::resetForTesting();
        // The asset root is not set, so the load uses the default one. The last check in this test
        // confirms that an environment file was found there.
        AppConfigSources sources;
        sources.buildValues = build;
        sources.processEnvironment = [environment](const QString& name) {
            return environment.value(name);
        };
        AppConfig::load(sources);
        QTEST(AppConfig::environment(), "expectedEnvironment");
        QTEST(AppConfig::apiBaseUrl(), "expectedApi");
        QTEST(AppConfig::agreementsBaseUrl(), "expectedAgreements");
        QTEST(AppConfig::qrLoginBaseUrl(), "expectedQrLogin");
        QVERIFY(!CapturedLog::install().contains(QStringLiteral("Skip assets/env/.env")));
    }

    // The values this build was made with: whatever else they leave open, they name the backend
    // environment, and the process environment cannot name another.
    void thisBuildFixesTheEnvironment()
    {
        const QString built = build_config::values().value(QStringLiteral("APP_ENV"));
        QVERIFY(!built.isEmpty());
        AppConfig::resetForTesting();
        // The build values are left at their defaults, which are expected to be this build's own.
        // The process environment offers staging, and the result must still be the built name.
        AppConfigSources sources;
        sources.processEnvironment = [](const QString& name) {
            return name == QLatin1String("APP_ENV") ? QStringLiteral("staging") : QString();
        };
        AppConfig::load(sources);
        QCOMPARE(AppConfig::environment(), built);
    }

    // A page address that is only a path is resolved against the API's host, while an absolute one
    // is kept. The order of sources is the same as for the other keys.
    void pagesOnTheApiHost_data()
    {
        QTest::addColumn<Values>("build");
        QTest::addColumn<Values>("environment");
        QTest::addColumn<QByteArray>("file"); // null: no file
        QTest::addColumn<QString>("expectedAgreements");
        QTest::addColumn<QString>("expectedQrLogin");

        const QByteArray paths = QJsonDocument(QJsonObject{
                                                   {"apiBaseUrl", "http://127.0.0.1:5000/api"},
                                                   {"agreementsBaseUrl", "/agreements"},
                                                   {"qrLoginBaseUrl", "/"},
                                               })
                                     .toJson();
        QTest::newRow("paths take the API's host")
            << Values{} << Values{} << paths << "http://127.0.0.1:5000/agreements"
            << "http://127.0.0.1:5000/";
        QTest::newRow("absolute addresses stay")
            << Values{} << Values{}
            << QJsonDocument(QJsonObject{{"agreementsBaseUrl", "https://w.test/agreements"},
                                         {"qrLoginBaseUrl", "https://app.test"}})
                   .toJson()
            << "https://w.test/agreements"
            << "https://app.test";
        QTest::newRow("no file: the API's host")
            << Values{} << Values{} << QByteArray() << "http://localhost:8080/agreements"
            << "http://localhost:8080/";
        QTest::newRow("process environment over the file")
            << Values{}
            << Values{{"AGREEMENTS_BASE_URL", "https://env.test/agreements"},
                      {"QR_LOGIN_BASE_URL", "/web"}}
            << paths << "https://env.test/agreements"
            << "http://127.0.0.1:5000/web";
        QTest::newRow("build over the process environment")
            << Values{{"AGREEMENTS_BASE_URL", "https://build.test/agreements"},
                      {"QR_LOGIN_BASE_URL", "https://app.build.test"}}
            << Values{{"AGREEMENTS_BASE_URL", "https://env.test/agreements"},
                      {"QR_LOGIN_BASE_URL", "https://app.env.test"}}
            << paths << "https://build.test/agreements"
            << "https://app.build.test";
    }

    void pagesOnTheApiHost()
    {
        QFETCH(Values, build);
        QFETCH(Values, environment);
        QFETCH(QByteArray, file);
        AssetDir assets;
        if (!file.isNull()) {
            assets.writeConfig(QStringLiteral("staging"), file);
        }
        // Fixes the name so that staging.json is the file looked up in each row. QFETCH made a
        // local copy, so the row's data is not changed.
        build.insert(QStringLiteral("APP_ENV"), QStringLiteral("staging"));
        load(assets, build, environment);
        QTEST(AppConfig::agreementsBaseUrl(), "expectedAgreements");
        QTEST(AppConfig::qrLoginBaseUrl(), "expectedQrLogin");
    }

    // The name is kept as written for finding the file and for environment(), and is folded only
    // when fromConfigName maps it to an AppEnvironment: "Test" reads Test.json, yet maps to
    // staging.
    void environmentNameNamesTheFileUntrimmed()
    {
        AssetDir assets;
        assets.writeConfig(QStringLiteral("Test"), configJson("https://mixed-case.test", "", ""));
        load(assets, {}, {{"APP_ENV", "Test"}});
        QCOMPARE(AppConfig::environment(), QStringLiteral("Test"));
        QCOMPARE(AppConfig::apiBaseUrl(), QStringLiteral("https://mixed-case.test"));
        QCOMPARE(app_environment::fromConfigName(AppConfig::environment()),
                 AppEnvironment::staging);
    }

    void loadLogsNoSecretsAndRunsOnce()
    {
        AssetDir assets;
        assets.writeConfig(QStringLiteral("prod"),
                           configJson("https://p.test", "", "captcha-id-123"));
        load(assets, {{"APP_ENV", "prod"}}, {}, 42);
        QCOMPARE(AppConfig::pushApnsCertificateId(), 42);
        QVERIFY(!CapturedLog::install().contains(QStringLiteral("captcha-id-123")));
        // The helper has already loaded once and nothing has reset since, so this direct call must
        // throw.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, AppConfig::load(AppConfigSources{}));
    }

    // An override replaces the name and API address, with the chosen file's address winning over
    // the build value. The captcha id stays as loaded, even though staging.json declares another
    // one.
    void overrideTakesTheChosenFileUnchanged()
    {
        AssetDir assets;
        assets.writeConfig(QStringLiteral("staging"),
                           configJson("https://staging.test", "", "s-captcha"));
        assets.writeConfig(QStringLiteral("prod"),
                           configJson("https://prod.test", "https://cos.prod.test", "p-captcha"));
        load(assets, {{"APP_ENV", "prod"}, {"API_BASE_URL", "https://build.test"}}, {});
        QCOMPARE(AppConfig::apiBaseUrl(), QStringLiteral("https://build.test"));

        // The surrounding spaces are trimmed before the name is stored and used.
        AppConfig::applyEnvironmentOverride(QStringLiteral("  staging "));
        QVERIFY(AppConfig::isEnvironmentOverridden());
        QCOMPARE(AppConfig::environment(), QStringLiteral("staging"));
        QCOMPARE(AppConfig::apiBaseUrl(), QStringLiteral("https://staging.test"));
        // staging declares no object storage: the loaded one stays.
        QCOMPARE(AppConfig::cosPublicBaseUrl(), QStringLiteral("https://cos.prod.test"));
        QCOMPARE(AppConfig::geetestCaptchaId(), QStringLiteral("p-captcha"));
        QCOMPARE(AppConfig::declaredApiBaseUrlOf(QStringLiteral("prod")),
                 QStringLiteral("https://prod.test"));

        // An empty name withdraws the override and brings back the loaded values, including the
        // address that came from the build.
        AppConfig::applyEnvironmentOverride(QString());
        QVERIFY(!AppConfig::isEnvironmentOverridden());
        QCOMPARE(AppConfig::environment(), QStringLiteral("prod"));
        QCOMPARE(AppConfig::apiBaseUrl(), QStringLiteral("https://build.test"));
    }

    // dev and test share staging's enumerator. Names outside the known set, such as qa and local,
    // and blank or absent ones give an empty optional, leaving the fallback to the caller.
    void environmentNames_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<AppEnvironment>>("expected");
        using Env = std::optional<AppEnvironment>;
        QTest::newRow("none") << std::optional<QString>() << Env();
        QTest::newRow("empty") << std::optional<QString>("  ") << Env();
        QTest::newRow("staging") << std::optional<QString>("staging")
                                 << Env(AppEnvironment::staging);
        QTest::newRow("prod, trimmed and any case")
            << std::optional<QString>(" Prod ") << Env(AppEnvironment::prod);
        QTest::newRow("dev") << std::optional<QString>("dev") << Env(AppEnvironment::staging);
        QTest::newRow("test") << std::optional<QString>("TEST") << Env(AppEnvironment::staging);
        QTest::newRow("qa") << std::optional<QString>("qa") << Env();
        QTest::newRow("local") << std::optional<QString>("local") << Env();
    }

    void environmentNames()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<AppEnvironment>, expected);
        QCOMPARE(app_environment::fromConfigName(name), expected);
    }

    void dotenvText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Values>("expected");
        // Spaces around the key and the value are dropped, so "B = two " gives "two".
        QTest::newRow("plain") << "A=1\nB = two \n" << Values{{"A", "1"}, {"B", "two"}};
        QTest::newRow("comments, blanks and CRLF") << "# c\r\n\r\nA=1\r\n  # indented\r\n"
                                                   << Values{{"A", "1"}};
        QTest::newRow("export prefix") << "export A=1" << Values{{"A", "1"}};
        // Inside quotes a # is text, not a comment, and an = belongs to the value. The doubled
        // backslash puts a backslash and an n into the input, which the parser turns into a line
        // break within double quotes.
        QTest::newRow("quotes") << "A=\"x # y\"\nB='z=w'\nC=\"l1\\nl2\"\n"
                                << Values{{"A", "x # y"}, {"B", "z=w"}, {"C", "l1\nl2"}};
        QTest::newRow("inline comment") << "A=value # note" << Values{{"A", "value"}};
        // Three lines are skipped without stopping the parse: one has no =, one has no key and one
        // has a key starting with a digit.
        QTest::newRow("not assignments skipped")
            << "just words\n=x\n1A=2\nOK=yes" << Values{{"OK", "yes"}};
        QTest::newRow("later wins") << "A=1\nA=2" << Values{{"A", "2"}};
        // The parser keeps a key with an empty value; treating it as unset is left to the loading
        // step.
        QTest::newRow("empty value") << "A=" << Values{{"A", ""}};
    }

    void dotenvText()
    {
        QFETCH(QString, text);
        QFETCH(Values, expected);
        QCOMPARE(dotenv_parser::parse(text), expected);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include below it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(AppConfigTest)
#include "tst_app_config.moc"
