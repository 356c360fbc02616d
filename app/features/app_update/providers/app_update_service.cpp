/*
 * Runs update checks and decides which answers are worth showing. Both kinds go through runCheck,
 * which reads the installed version, resolves a target, asks the repository and filters the
 * answer. Around it, check handles timing: automatic callers share a future while one is pending
 * and otherwise keep the minimum interval, while manual callers go straight through but still move
 * the start time.
 */
#include "features/app_update/providers/app_update_service.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/app_update/data/app_update_repository.h"

#include <QCoroFuture>
#include <QPointer>
#include <QPromise>

AppUpdateService::AppUpdateService(AppUpdateRepository& repository,
                                   InstalledVersionReader readInstalledVersion,
                                   TargetResolver resolveTarget, Clock clock, QObject* parent)
    : QObject(parent)
    , m_repository(repository)
    , m_readInstalledVersion(std::move(readInstalledVersion))
    , m_resolveTarget(std::move(resolveTarget))
    , m_clock(std::move(clock))
{}

QCoro::Task<std::optional<AppUpdateCheck>> AppUpdateService::check(bool manual)
{
    if (manual) {
        m_lastCheckStarted = m_clock();
        co_return co_await runCheck(true);
    }
    if (m_automaticInFlight) {
        // Copied, because runAutomaticCheck resets the member while callers still wait on the
        // future.
        const QFuture<std::optional<AppUpdateCheck>> pending = *m_automaticInFlight;
        co_return co_await pending;
    }
    const auto now = m_clock();
    // After a check started at 0 s, an automatic one at 299 s gives nullopt and one at 300 s runs.
    if (m_lastCheckStarted && now - *m_lastCheckStarted < kMinimumInterval) {
        co_return std::nullopt;
    }
    m_lastCheckStarted = now;
    auto promise = std::make_shared<QPromise<std::optional<AppUpdateCheck>>>();
    promise->start();
    const QFuture<std::optional<AppUpdateCheck>> pending = promise->future();
    // Stored before the check starts: it may finish without suspending and reset the member, and
    // storing afterwards would leave a finished future that later automatic calls keep getting.
    m_automaticInFlight = pending;
    runAutomaticCheck(std::move(promise));
    co_return co_await pending;
}

QCoro::Task<void> AppUpdateService::runAutomaticCheck(
    std::shared_ptr<QPromise<std::optional<AppUpdateCheck>>> promise)
{
    const QPointer<AppUpdateService> self(this);
    const std::optional<AppUpdateCheck> result = co_await runCheck(false);
    // The member is reset before the promise finishes, so a caller resumed by the result can ask
    // again without getting the same future. The promise is completed even when the service is
    // gone, or its waiters would hang.
    if (self) {
        m_automaticInFlight.reset();
    }
    promise->addResult(result);
    promise->finish();
}

QCoro::Task<std::optional<AppUpdateCheck>> AppUpdateService::runCheck(bool manual)
{
    const QPointer<AppUpdateService> self(this);
    try {
        const InstalledVersion installed = co_await m_readInstalledVersion();
        if (!self) {
            co_return std::nullopt;
        }
        const std::optional<UpdateTarget> target = m_resolveTarget(installed.installerStore);
        if (!target) {
            co_return std::nullopt;
        }
        const AppUpdateInfo info = co_await m_repository.check(installed.buildNumber, *target);
        if (!self) {
            co_return std::nullopt;
        }
        if (!info.hasUpdate) {
            co_return AppUpdateCheck{AppUpdateInfo::noUpdate(), *target};
        }
        if (!manual && !info.force) {
            const std::optional<qint64> skipped = m_repository.skippedBuild();
            // Skipping build 120 hides 119 and 120 but not 121. The dereference relies on
            // hasUpdate being set only together with a release, as fromJson does.
            if (skipped && *skipped >= info.release->build) {
                co_return AppUpdateCheck{AppUpdateInfo::noUpdate(), *target};
            }
        }
        co_return AppUpdateCheck{info, *target};
    } catch (const std::exception& error) {
        if (manual) {
            throw;
        }
        AppLogger::w(QStringLiteral("Auto app update check failed"), error,
                     LogStackTrace::current());
    }
    co_return std::nullopt;
}

void AppUpdateService::skip(const AppRelease& release)
{
    m_repository.skipBuild(release.build);
}

const Provider<AppUpdateService>
    appUpdateServiceProvider(QStringLiteral("appUpdateService"), [](Ref& ref) {
        // The lambda runs after this factory has returned, so it captures the container's address
        // instead of the Ref.
        ProviderContainer* container = &ref.container();
        return std::make_unique<AppUpdateService>(
            ref.read(appUpdateRepositoryProvider), [container]() -> QCoro::Task<InstalledVersion> {
                // A copy: co_return of the held value itself would move it out of the holder,
                // leaving every later reader an empty version name.
                InstalledVersion installed = container->read(installedVersionProvider);
                co_return installed;
            });
    });
