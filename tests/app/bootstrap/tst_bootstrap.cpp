/*
 * Runs the real start-up sequence once against a temporary preference store, fixed package data
 * and an empty asset directory, then checks what it logged and the state it left. The preferences
 * are seeded before `bootstrap` runs, because the test is about how start-up treats values left by
 * an earlier run. The configuration and locale are read afterwards through static accessors, so
 * the checks depend on that one run.
 */
#include "bootstrap.h"
#include "core/config/app_config.h"
#include "core/config/package_info_provider.h"
#include "core/constants/storage_keys.h"
#include "core/l10n/app_locales.h"
#include "core/l10n/locale_bootstrap.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

class StorelessPackageInfo final : public PackageInfo {
public:
    QString version() const override { return QStringLiteral("1.0.0"); }
    QString buildNumber() const override { return QStringLiteral("3"); }
    std::optional<QString> installerStore() const override { return std::nullopt; }
};

} // namespace

// The start-up sequence of a desktop build: it runs once per process.
class BootstrapTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsUpWithItsOwnFailuresLoggedOnly()
    {
        TempPreferenceStore preferences;
        // A leftover choice of "staging" that a "prod" build must drop, next to a language choice
        // that it must keep.
        preferences->setString(storage_keys::environmentOverride, QStringLiteral("staging"));
        preferences->setString(storage_keys::appLocale, QStringLiteral("ru"));
        StorelessPackageInfo packageInfo;
        ProviderContainer container;
        // The container gets pointers, not copies. Both objects are declared before it and so
        // outlive it.
        container.overrideWithValue(preferenceStoreProvider,
                                    static_cast<PreferenceStore*>(&preferences.store()));
        container.overrideWithValue(packageInfoProvider, static_cast<PackageInfo*>(&packageInfo));

        // With no files in the asset root, both the env file and prod.json are missing, which
        // drives the two fallback warnings checked below.
        QTemporaryDir emptyAssets;
        QStringList lines;
        BootstrapOptions options;
        options.logOutput = [&lines](const QString& line) { lines.append(line); };
        options.configSources.assetRoot = emptyAssets.path() + u'/';
        options.configSources.buildValues = {{QStringLiteral("APP_ENV"), QStringLiteral("prod")}};
        // Each lookup comes back empty, so variables set on the machine running the test cannot
        // change the outcome.
        options.configSources.processEnvironment = [](const QString&) { return QString(); };
        waitForTask(bootstrap(container, options));

        const QString log = lines.join(u'\n');
        // Info lines are filtered out; the steps' own warnings are written, boxed.
        QVERIFY(!log.contains(QStringLiteral("Starting Varmesh bootstrap")));
        QVERIFY(!log.contains(QStringLiteral("bootstrap complete")));
        QVERIFY(!log.contains(QStringLiteral("Config loaded")));
        QVERIFY(log.contains(QStringLiteral("Skip assets/env/.env")));
        QVERIFY(
            log.contains(QStringLiteral("Failed to load assets/config/prod.json, using defaults")));
        // The warning names the dropped value, here "staging", and says that this package may not
        // switch environments.
        QVERIFY(
            log.contains(QStringLiteral("当前包不允许切换环境，已清除残留的环境偏好: staging")));
        // Matches a numbered stack frame inside a log box: "│ #3 " captures 3.
        static const QRegularExpression frame(QStringLiteral("│ #(\\d+) "));
        // Starts at -1 so that a log without a single frame fails the check below. Frames #0 to #7
        // pass, so a box may show at most eight.
        int deepest = -1;
        for (const QString& line : lines) {
            const QRegularExpressionMatch match = frame.match(line);
            if (match.hasMatch()) {
                deepest = qMax(deepest, match.captured(1).toInt());
            }
        }
        QVERIFY(deepest >= 0 && deepest < 8);

        QCOMPARE(AppConfig::environment(), QStringLiteral("prod"));
        // No source supplied a base URL, so the default, an empty string, remains.
        QCOMPARE(AppConfig::apiBaseUrl(), QString());
        QVERIFY(!AppConfig::isEnvironmentOverridden());
        // The leftover is removed from the store itself, not just ignored for this run.
        QVERIFY(!preferences->contains(storage_keys::environmentOverride));
        QCOMPARE(AppLocales::languageCode(LocaleBootstrap::initial()), QStringLiteral("ru"));
    }
};

QTEST_GUILESS_MAIN(BootstrapTest)
#include "tst_bootstrap.moc"
