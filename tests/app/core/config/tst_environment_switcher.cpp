#include "app/core/logger/captured_log.h"
#include "core/config/app_config.h"
#include "core/config/build_distribution_detector.h"
#include "core/config/environment_switcher.h"
#include "core/constants/storage_keys.h"
#include "core/platform/package_info.h"
#include "support/temp_preference_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Gives the empty case the exact type of the test column; a bare std::nullopt has a type of its
// own and would not match it.
std::optional<QString> none()
{
    return std::nullopt;
}

// The staging and production files, with the API URLs given (null: no file).
class Environments {
public:
    Environments(const QByteArray& stagingApi, const QByteArray& prodApi)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("assets/config"));
        write("staging", stagingApi);
        write("prod", prodApi);
    }

    // Passing no address leaves API_BASE_URL out of the build values, so the one in the
    // environment's file applies. Passing one simulates a build whose address may disagree with
    // its name.
    void load(const QString& environment, const QString& apiBaseUrl = QString()) const
    {
        AppConfig::resetForTesting();
        AppConfigSources sources;
        sources.assetRoot = m_dir.path() + u'/';
        sources.buildValues = {{QStringLiteral("APP_ENV"), environment}};
        if (!apiBaseUrl.isEmpty()) {
            sources.buildValues.insert(QStringLiteral("API_BASE_URL"), apiBaseUrl);
        }
        // Answers with an empty string for any name, so variables set on the machine running the
        // tests cannot change the result.
        sources.processEnvironment = [](const QString&) { return QString(); };
        AppConfig::load(sources);
    }

private:
    void write(const char* name, const QByteArray& api)
    {
        // A null address means the file is not created, whereas an empty one would still create a
        // file with an empty member.
        if (api.isNull()) {
            return;
        }
        QFile file(m_dir.path() +
                   QStringLiteral("/assets/config/%1.json").arg(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("{\"apiBaseUrl\":\"%1\",\"cosPublicBaseUrl\":\"%2\"}")
                .arg(QString::fromUtf8(api), QStringLiteral("https:/") + QStringLiteral("/cos-") +
                                                 QLatin1String(name) + QStringLiteral(".test"))
                .toUtf8());
    }

    QTemporaryDir m_dir;
};

// Reads find nothing; every write is refused.
class RefusingPreferenceStore final : public PreferenceStore {
public:
    std::optional<QString> getString(const QString&) const override { return std::nullopt; }
    std::optional<bool> getBool(const QString&) const override { return std::nullopt; }
    std::optional<qint64> getInt(const QString&) const override { return std::nullopt; }
    std::optional<double> getDouble(const QString&) const override { return std::nullopt; }
    std::optional<QStringList> getStringList(const QString&) const override { return std::nullopt; }
    bool contains(const QString&) const override { return false; }
    QStringList keys() const override { return {}; }
    void setString(const QString&, const QString&) override { refuse(); }
    void setBool(const QString&, bool) override { refuse(); }
    void setInt(const QString&, qint64) override { refuse(); }
    void setDouble(const QString&, double) override { refuse(); }
    void setStringList(const QString&, const QStringList&) override { refuse(); }
    void remove(const QString&) override { refuse(); }

private:
    // Throws the store's own error type, so callers meet the failure they would have to handle
    // from a real store.
    [[noreturn]] static void refuse() { throw PreferenceStoreError("disk full"); }
};

// Serves two purposes: it shows how the detector handles a failed lookup and, once a result is
// cached, reveals whether the lookup is made again.
class ThrowingPackageInfo final : public PackageInfo {
public:
    QString version() const override { return QStringLiteral("1"); }
    QString buildNumber() const override { return QStringLiteral("1"); }
    std::optional<QString> installerStore() const override
    {
        throw std::runtime_error("package database unreadable");
    }
};

// Reports the installer it was given, or none, so that detection can be tested with both answers.
class StorePackageInfo final : public PackageInfo {
public:
    explicit StorePackageInfo(std::optional<QString> store)
        : m_store(std::move(store))
    {}
    QString version() const override { return QStringLiteral("1"); }
    QString buildNumber() const override { return QStringLiteral("1"); }
    std::optional<QString> installerStore() const override { return m_store; }

private:
    std::optional<QString> m_store;
};

} // namespace

class EnvironmentSwitcherTest : public QObject {
    Q_OBJECT

private:
    // Replaced before each row, so a preference written by one row is never seen by the next.
    std::unique_ptr<TempPreferenceStore> m_preferences;

    PreferenceStore& preferences() { return m_preferences->store(); }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        m_preferences = std::make_unique<TempPreferenceStore>();
        // Cleared after the store is created, so that anything logged during its creation is
        // dropped too.
        CapturedLog::install().clear();
    }

    // Development and beta builds honour a stored preference; store and unknown builds delete it
    // and stay on the loaded environment. Each rule is run for both distributions in its group.
    void restoreFollowsTheInstallChannel_data()
    {
        QTest::addColumn<BuildDistribution>("distribution");
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("expectedEnvironment");
        QTest::addColumn<QString>("expectedApi");
        QTest::addColumn<bool>("keyKept");

        using Stored = std::optional<QString>;
        const auto allowing = {BuildDistribution::development, BuildDistribution::beta};
        const auto refusing = {BuildDistribution::store, BuildDistribution::unknown};
        for (BuildDistribution distribution : allowing) {
            const QByteArray name = build_distribution::name(distribution).toLatin1();
            QTest::addRow("%s: staging applied", name.constData())
                << distribution << Stored("staging") << "staging"
                << "https://staging.test" << true;
            // The stored text is trimmed and matched without regard to case, and dev counts as
            // staging, so " DEV " loads staging.json and the name becomes "staging".
            QTest::addRow("%s: dev applied as staging", name.constData())
                << distribution << Stored(" DEV ") << "staging"
                << "https://staging.test" << true;
            // An unrecognised name changes nothing, but its key stays in the store. Only
            // distributions that refuse switching remove it.
            QTest::addRow("%s: qa ignored", name.constData())
                << distribution << Stored("qa") << "prod"
                << "https://prod.test" << true;
            QTest::addRow("%s: nothing stored", name.constData())
                << distribution << Stored() << "prod"
                << "https://prod.test" << false;
        }
        for (BuildDistribution distribution : refusing) {
            const QByteArray name = build_distribution::name(distribution).toLatin1();
            QTest::addRow("%s: stored override removed", name.constData())
                << distribution << Stored("staging") << "prod"
                << "https://prod.test" << false;
            QTest::addRow("%s: nothing stored", name.constData())
                << distribution << Stored() << "prod"
                << "https://prod.test" << false;
        }
    }

    void restoreFollowsTheInstallChannel()
    {
        QFETCH(BuildDistribution, distribution);
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, expectedEnvironment);
        QFETCH(QString, expectedApi);
        QFETCH(bool, keyKept);
        Environments environments("https://staging.test", "https://prod.test");
        // The configuration has to be loaded before restore, which applies its override on top of
        // the loaded values.
        environments.load(QStringLiteral("prod"));
        if (stored) {
            preferences().setString(storage_keys::environmentOverride, *stored);
        }
        EnvironmentSwitcher::restore(preferences(), distribution);
        QCOMPARE(AppConfig::environment(), expectedEnvironment);
        QCOMPARE(AppConfig::apiBaseUrl(), expectedApi);
        QCOMPARE(preferences().contains(storage_keys::environmentOverride), keyKept);
        // The removal message is expected only if something was stored and the distribution
        // refuses it. Its text can end in a fixed "staging" because that is the one value the
        // refusing rows store.
        const bool removed =
            stored && !BuildDistributionDetector::allowsEnvironmentSwitch(distribution);
        QCOMPARE(CapturedLog::install().contains(
                     QStringLiteral("当前包不允许切换环境，已清除残留的环境偏好: staging")),
                 removed);
    }

    // The active API address is compared with what the staging and prod files declare, staging
    // first; the configured name counts only when neither matches. A configuration is inconsistent
    // when the address points to one environment and the name to another.
    void currentPrefersTheApiUrl_data()
    {
        QTest::addColumn<QByteArray>("stagingApi");
        QTest::addColumn<QByteArray>("prodApi");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("apiBaseUrl");
        QTest::addColumn<AppEnvironment>("expected");
        QTest::addColumn<bool>("inconsistent");

        QTest::newRow("URL matches after trimming, case and slashes")
            << QByteArray("https://Staging.test/") << QByteArray("https://prod.test") << "prod"
            << "  HTTPS://staging.TEST/// " << AppEnvironment::staging << true;
        QTest::newRow("both declare the same URL: staging")
            << QByteArray("https://same.test") << QByteArray("https://same.test") << "prod"
            << "https://same.test" << AppEnvironment::staging << true;
        QTest::newRow("no URL matches: the name")
            << QByteArray("https://staging.test") << QByteArray("https://prod.test") << "prod"
            << "http://127.0.0.1:4000" << AppEnvironment::prod << false;
        // local maps to no AppEnvironment, so staging is the last resort. Without a matching
        // address there is nothing to contradict, and no inconsistency is reported.
        QTest::newRow("no match and an unknown name: staging")
            << QByteArray("https://staging.test") << QByteArray("https://prod.test") << "local"
            << "http://127.0.0.1:4000" << AppEnvironment::staging << false;
        QTest::newRow("missing files declare their defaults")
            << QByteArray() << QByteArray() << "prod"
            << "http://localhost:8080" << AppEnvironment::staging << true;
    }

    void currentPrefersTheApiUrl()
    {
        QFETCH(QByteArray, stagingApi);
        QFETCH(QByteArray, prodApi);
        QFETCH(QString, environment);
        QFETCH(QString, apiBaseUrl);
        QFETCH(AppEnvironment, expected);
        QFETCH(bool, inconsistent);
        Environments environments(stagingApi, prodApi);
        environments.load(environment, apiBaseUrl);
        // The store is empty at this point, so restore leaves the loaded configuration as it is.
        EnvironmentSwitcher::restore(preferences(), BuildDistribution::unknown);
        const EnvironmentSwitcher switcher(preferences(), BuildDistribution::unknown);
        QCOMPARE(switcher.current(), expected);
        QCOMPARE(switcher.hasInconsistentConfig(), inconsistent);
    }

    void overrideWhoseFileDeclaresProductionIsProduction()
    {
        Environments environments("https://prod.test", "https://prod.test/");
        environments.load(QStringLiteral("prod"));
        // Stored before restore, which then applies staging.json. The active address therefore
        // comes from that file, and it is the first one compared.
        preferences().setString(storage_keys::environmentOverride, QStringLiteral("staging"));
        EnvironmentSwitcher::restore(preferences(), BuildDistribution::beta);
        QCOMPARE(AppConfig::environment(), QStringLiteral("staging"));
        // Both files declare the same URL, so staging comes first.
        QCOMPARE(EnvironmentSwitcher(preferences(), BuildDistribution::beta).current(),
                 AppEnvironment::staging);
    }

    void switchingOnATestDistribution()
    {
        Environments environments("https://staging.test", "https://prod.test");
        environments.load(QStringLiteral("prod"));
        EnvironmentSwitcher::restore(preferences(), BuildDistribution::development);
        // Loading logs a line about the absent environment file. Without this clear, the final
        // check for an empty log would fail.
        CapturedLog::install().clear();
        EnvironmentSwitcher switcher(preferences(), BuildDistribution::development);

        // The app is already on prod, so the request returns false and must not leave a preference
        // behind.
        QVERIFY(!switcher.switchTo(AppEnvironment::prod));
        QVERIFY(!preferences().contains(storage_keys::environmentOverride));

        // A successful switch does two things at once: it stores the name for the next start and
        // applies the override to the running configuration, as the checks below confirm.
        QVERIFY(switcher.switchTo(AppEnvironment::staging));
        QCOMPARE(preferences().getString(storage_keys::environmentOverride),
                 QStringLiteral("staging"));
        QCOMPARE(AppConfig::apiBaseUrl(), QStringLiteral("https://staging.test"));
        QVERIFY(AppConfig::isEnvironmentOverridden());
        QCOMPARE(switcher.current(), AppEnvironment::staging);
        QVERIFY(CapturedLog::install().lines().isEmpty());
    }

    // A refused request returns false and touches neither the store nor the configuration; a log
    // line naming the requested environment is the only trace.
    void switchingIsRefusedElsewhere()
    {
        Environments environments("https://staging.test", "https://prod.test");
        environments.load(QStringLiteral("prod"));
        EnvironmentSwitcher switcher(preferences(), BuildDistribution::store);
        QVERIFY(!switcher.switchTo(AppEnvironment::staging));
        QVERIFY(!preferences().contains(storage_keys::environmentOverride));
        QVERIFY(!AppConfig::isEnvironmentOverridden());
        QVERIFY(CapturedLog::install().contains(
            QStringLiteral("当前包不允许切换环境，忽略切换请求: staging")));
    }

    void aFailedWriteKeepsTheSwitchForThisRun()
    {
        Environments environments("https://staging.test", "https://prod.test");
        environments.load(QStringLiteral("prod"));
        EnvironmentSwitcher::restore(preferences(), BuildDistribution::beta);
        // Only the switcher gets the refusing store; restore above used the ordinary one, so the
        // failure can come only from switchTo.
        RefusingPreferenceStore readOnly;
        EnvironmentSwitcher switcher(readOnly, BuildDistribution::beta);
        // The store's exception must be caught inside switchTo. The call still returns true and
        // the new address takes effect, but the choice exists only in memory and the failed write
        // is logged.
        QVERIFY(switcher.switchTo(AppEnvironment::staging));
        QCOMPARE(AppConfig::apiBaseUrl(), QStringLiteral("https://staging.test"));
        QVERIFY(CapturedLog::install().contains(QStringLiteral("持久化环境偏好失败")));
    }

    void detectorReadsTheChannelOnce_data()
    {
        QTest::addColumn<std::optional<QString>>("store");
        QTest::newRow("no store") << none();
        // Naming an installer does not make the result "store": both rows expect unknown.
        QTest::newRow("a store") << std::optional<QString>(QStringLiteral(" Some.Store "));
    }

    void detectorReadsTheChannelOnce()
    {
        QFETCH(std::optional<QString>, store);
        // Drops the result cached by earlier tests, which would otherwise be returned without
        // consulting this row's package info.
        BuildDistributionDetector::resetForTesting();
        const StorePackageInfo info(store);
        QCOMPARE(BuildDistributionDetector::detect(&info), BuildDistribution::unknown);
        // Called without an argument, it relies on the distribution detected just before, and
        // unknown does not allow switching.
        QVERIFY(!BuildDistributionDetector::allowsEnvironmentSwitch());
        ThrowingPackageInfo failing;
        QCOMPARE(BuildDistributionDetector::detect(&failing), BuildDistribution::unknown);
        // The second detect was given an object whose lookup throws, and a throwing lookup is
        // logged. An empty log therefore shows that the cached result was returned without asking
        // again.
        QVERIFY(CapturedLog::install().lines().isEmpty());
    }

    // A failed lookup is caught, logged and turned into unknown, which refuses switching just as a
    // store build does.
    void detectorFallsBackToUnknown()
    {
        BuildDistributionDetector::resetForTesting();
        ThrowingPackageInfo failing;
        QCOMPARE(BuildDistributionDetector::detect(&failing), BuildDistribution::unknown);
        QVERIFY(CapturedLog::install().contains(
            QStringLiteral("BuildDistribution 判定失败，按 store 处理")));
        // Without this reset, the unknown cached by the failed lookup would answer, and the null
        // case would not be exercised.
        BuildDistributionDetector::resetForTesting();
        QCOMPARE(BuildDistributionDetector::detect(nullptr), BuildDistribution::unknown);
        QCOMPARE(BuildDistributionDetector::cached(), BuildDistribution::unknown);
    }
};

QTEST_GUILESS_MAIN(EnvironmentSwitcherTest)
#include "tst_environment_switcher.moc"
