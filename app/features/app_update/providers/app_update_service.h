#pragma once

#include "core/state/provider.h"
#include "features/app_update/models/app_update_check.h"
#include "features/app_update/models/installed_version.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

class AppUpdateRepository;

// Asks the backend whether a newer release exists for this build. Automatic checks run at most
// once every 300 s (counted from the start of the last check of either kind), share one pending
// result while one runs, leave out a release the user skipped unless it is forced, and never
// fail: their failures are logged and give nothing. Manual checks always ask and pass failures
// on.
class AppUpdateService final : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using InstalledVersionReader = std::function<QCoro::Task<InstalledVersion>()>;
    using TargetResolver =
        std::function<std::optional<UpdateTarget>(const std::optional<QString>& installerStore)>;

    static constexpr std::chrono::seconds kMinimumInterval{300};

    AppUpdateService(AppUpdateRepository& repository, InstalledVersionReader readInstalledVersion,
                     TargetResolver resolveTarget = &UpdateTarget::resolve,
                     Clock clock = &std::chrono::steady_clock::now, QObject* parent = nullptr);

    // The check's result, or nullopt for an automatic check that was not due or failed, and
    // for a target that cannot be resolved.
    QCoro::Task<std::optional<AppUpdateCheck>> check(bool manual);

    // Remembers the release's build as skipped.
    void skip(const AppRelease& release);

private:
    QCoro::Task<std::optional<AppUpdateCheck>> runCheck(bool manual);
    QCoro::Task<void> runAutomaticCheck(std::shared_ptr<QPromise<std::optional<AppUpdateCheck>>>);

    AppUpdateRepository& m_repository;
    InstalledVersionReader m_readInstalledVersion;
    TargetResolver m_resolveTarget;
    Clock m_clock;
    std::optional<std::chrono::steady_clock::time_point> m_lastCheckStarted;
    std::optional<QFuture<std::optional<AppUpdateCheck>>> m_automaticInFlight;
};

extern const Provider<AppUpdateService> appUpdateServiceProvider;
