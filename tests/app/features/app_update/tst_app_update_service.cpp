// The update check against the local server: no update, an optional update that can be
// skipped, a forced one, at most one automatic check per 300 s, and failures.

#include "app/core/logger/captured_log.h"
#include "app/core/network/api_base_url.h"
#include "core/network/api_exception.h"
#include "core/network/app_api_client.h"
#include "features/app_update/data/app_update_repository.h"
#include "features/app_update/providers/app_update_service.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QCoroTimer>
#include <QTest>

using namespace localserver;
using namespace std::chrono_literals;

namespace {

// The installed program and its clock, moved by hand.
struct Fixture {
    // Members are built in declaration order and destroyed in reverse. The service uses everything
    // above it, and the repository needs the client and the preferences, so reordering them would
    // pass on objects not yet constructed.
    TempPreferenceStore preferences;
    AppApiClient api{preferences.store(), nullptr};
    AppUpdateRepository repository{api, preferences.store()};
    qint64 installedBuild = 1;
    // Time moves only when a test adds to this value, so the 300 s limit is tested without
    // waiting.
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    // Both lambdas read the fixture's fields when called, so a test can change the build or the
    // time between checks. They hold `this`, so the fixture must stay where it was built.
    AppUpdateService service{
        repository,
        [this]() -> QCoro::Task<InstalledVersion> {
            co_return InstalledVersion{QStringLiteral("1.0.0"), installedBuild, std::nullopt};
        },
        &UpdateTarget::resolve, [this]() { return now; }};

    // Blocks until the check ends. An empty result means an automatic check was not due or failed;
    // a failed manual check throws through here instead.
    std::optional<AppUpdateCheck> check(bool manual) { return waitForTask(service.check(manual)); }
};

} // namespace

// The server is shared by all tests, while each test builds its own Fixture and so starts with
// fresh preferences and no earlier check.
class TestAppUpdateService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void noUpdate();
    void optionalUpdateCanBeSkipped();
    void forcedUpdateIgnoresTheSkippedBuild();
    void automaticChecksAtMostEveryFiveMinutes();
    void concurrentAutomaticChecksShareOneResult();
    void failedChecks();

private:
    TestResponse publish(const QJsonObject& release)
    {
        return m_client->dev("POST", QStringLiteral("/__dev/app-releases"), release);
    }

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TestClient> m_client;
};

// The server must be running before its address and key are read, and the base URL must be set
// before a test builds a Fixture. If the server does not start, Qt Test runs none of the tests.
void TestAppUpdateService::initTestCase()
{
    CapturedLog::install();
    m_server = std::make_unique<TestServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    m_client = std::make_unique<TestClient>(m_server->baseUrl(), m_server->devKey());
    useApiBaseUrl(m_server->baseUrl().toString());
}

// Releases and faults live on the shared server, so without the reset those of one test would
// change the answers in the next.
void TestAppUpdateService::init()
{
    CapturedLog::install().clear();
    QVERIFY(m_client->dev("POST", QStringLiteral("/__dev/reset")).isOk());
}

void TestAppUpdateService::noUpdate()
{
    Fixture f;
    const std::optional<AppUpdateCheck> check = f.check(false);
    // Having a value here means the server was asked and had nothing new, which differs from the
    // empty result of a check that was not due.
    QVERIFY(check);
    QCOMPARE(check->info, AppUpdateInfo::noUpdate());
    QCOMPARE(check->target, (UpdateTarget{QStringLiteral("macos"), UpdateChannel::store}));
}

void TestAppUpdateService::optionalUpdateCanBeSkipped()
{
    QVERIFY(publish({{"build", 120},
                     {"version", "1.2.0"},
                     {"notes", QJsonObject{{"en", "Faster"}, {"ru", "Быстрее"}}}})
                .isOk());
    Fixture f;
    std::optional<AppUpdateCheck> check = f.check(false);
    QVERIFY(check && check->info.hasUpdate);
    QVERIFY(!check->info.force);
    const AppRelease release = check->info.release.value();
    QCOMPARE(release.version, QStringLiteral("1.2.0"));
    QCOMPARE(release.build, 120);
    QCOMPARE(release.notesFor("ru"), QStringLiteral("Быстрее"));
    QVERIFY(QUrl(release.storeUrl).path().endsWith("/store/macos/store/120"));

    // The skip is stored as a build number in the preferences, so it applies to build 120 alone
    // and not to later releases.
    f.service.skip(release);
    QCOMPARE(f.preferences->getInt("app_update_skipped_build"), 120);

    // The skipped build is not offered again automatically; a manual check still shows it.
    f.now += 300s;
    check = f.check(false);
    QVERIFY(check);
    // The check was due and did run, so there is a result, but the skipped release has been
    // removed from it.
    QVERIFY(!check->info.hasUpdate);
    QVERIFY(!check->info.release);
    // The clock has not moved since the automatic check: a manual one ignores both the interval
    // and the skipped build. It also restarts the interval, hence the further 300 s below.
    check = f.check(true);
    QVERIFY(check && check->info.hasUpdate);

    // A newer build than the skipped one is offered again.
    QVERIFY(publish({{"build", 121}, {"version", "1.2.1"}}).isOk());
    f.now += 300s;
    check = f.check(false);
    QVERIFY(check && check->info.hasUpdate);
    QCOMPARE(check->info.release->build, 121);
}

void TestAppUpdateService::forcedUpdateIgnoresTheSkippedBuild()
{
    // The installed build is 1, below the minimum of 100, which makes the update forced. The
    // stored skip of 120 would otherwise hide it.
    QVERIFY(publish({{"build", 120}, {"version", "1.2.0"}, {"min_supported_build", 100}}).isOk());
    Fixture f;
    f.preferences->setInt("app_update_skipped_build", 120);
    const std::optional<AppUpdateCheck> check = f.check(false);
    QVERIFY(check && check->info.hasUpdate);
    QVERIFY(check->info.force);

    // An installed build that is not a decimal number is sent as 0.
    f.installedBuild = 0;
    f.now += 300s;
    QVERIFY(f.check(false)->info.force);
}

void TestAppUpdateService::automaticChecksAtMostEveryFiveMinutes()
{
    Fixture f;
    // With no earlier check the first automatic one is due at once. The release is published after
    // it, so an update seen later must come from a new request.
    QVERIFY(f.check(false));
    QVERIFY(publish({{"build", 2}, {"version", "1.1.0"}}).isOk());

    f.now += 10s;
    QVERIFY(!f.check(false));

    // A manual check always asks, and moves the time of the last check.
    f.now += 100s;
    // This happens 110 s after the first check and restarts the interval. At 409 s only 299 s have
    // passed since then, so nothing is due; at 410 s exactly 300 s have passed, which is enough.
    QVERIFY(f.check(true)->info.hasUpdate);
    f.now += 299s;
    QVERIFY(!f.check(false));
    f.now += 1s;
    const std::optional<AppUpdateCheck> due = f.check(false);
    QVERIFY(due && due->info.hasUpdate);
}

void TestAppUpdateService::concurrentAutomaticChecksShareOneResult()
{
    QVERIFY(publish({{"build", 2}, {"version", "1.1.0"}}).isOk());
    // The delay keeps the first request unanswered while the second check starts; without it the
    // two might not overlap.
    QVERIFY(m_client
                ->dev("POST", QStringLiteral("/__dev/faults"),
                      {{"method", "GET"},
                       {"path", "/api/app/v1/app-version/check"},
                       {"delay_ms", 400},
                       {"count", 1}})
                .isOk());
    Fixture f;
    // The outer optional tells whether the coroutine has finished, the inner one is the answer of
    // the check, which may itself be empty.
    std::optional<std::optional<AppUpdateCheck>> first;
    std::optional<std::optional<AppUpdateCheck>> second;
    // The captures live in the lambda object, not in the coroutine, so `run` has to be a named
    // local that outlasts both calls.
    const auto run = [&](std::optional<std::optional<AppUpdateCheck>>& into) -> QCoro::Task<void> {
        into = co_await f.service.check(false);
    };
    run(first);
    f.now += 10s;
    // Only 10 s have passed, yet this check gets a result because it joins the one still running
    // instead of being turned away by the interval.
    run(second);
    QTRY_VERIFY(first.has_value() && second.has_value());
    QVERIFY(first->has_value() && (*first)->info.hasUpdate);
    QCOMPARE(*second, *first);

    // Once it has finished, the next automatic check within 300 s gives nothing.
    f.now += 10s;
    QVERIFY(!f.check(false));
}

void TestAppUpdateService::failedChecks()
{
    // Both the automatic and the manual check have to fail, so the fault must outlast a single
    // request.
    QVERIFY(m_client
                ->dev("POST", QStringLiteral("/__dev/faults"),
                      {{"path", "/api/app/v1/app-version/check"},
                       {"status", 503},
                       {"code", "SERVICE_UNAVAILABLE"},
                       {"count", -1}})
                .isOk());
    Fixture f;
    // An automatic check turns the failure into an empty result plus a log entry, so the caller
    // sees no exception.
    QVERIFY(!f.check(false));
    QVERIFY(CapturedLog::install().contains("Auto app update check failed"));

    CapturedLog::install().clear();
    try {
        f.check(true);
        QFAIL("a manual check passes the failure on");
    } catch (const ApiException& error) {
        QCOMPARE(error.code(), QStringLiteral("SERVICE_UNAVAILABLE"));
    }
    QVERIFY(!CapturedLog::install().contains("Auto app update check failed"));

    // The failed manual check counts as the last check.
    f.now += 299s;
    // The fault is still active, so a request would have failed and been logged. An empty result
    // with a silent log shows that none was sent.
    QVERIFY(!f.check(false));
    QVERIFY(!CapturedLog::install().contains("Auto app update check failed"));
}

QTEST_GUILESS_MAIN(TestAppUpdateService)
#include "tst_app_update_service.moc"
