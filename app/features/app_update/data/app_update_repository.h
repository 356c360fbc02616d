#pragma once

#include "core/state/provider.h"
#include "features/app_update/models/app_update_info.h"
#include "features/app_update/models/update_target.h"

#include <QCoroTask>
#include <QLatin1StringView>

#include <optional>

class AppApiClient;
class PreferenceStore;

// The backend's update check and the build the user chose to skip.
class AppUpdateRepository final {
public:
    static constexpr QLatin1StringView kSkippedBuildKey{"app_update_skipped_build"};

    AppUpdateRepository(AppApiClient& api, PreferenceStore& preferences);

    // GET /app-version/check without an access token. Fails as the API client does, or with
    // JsonDecodeError for a release of the wrong shape.
    QCoro::Task<AppUpdateInfo> check(qint64 installedBuild, UpdateTarget target);

    std::optional<qint64> skippedBuild() const;
    // Only the last skipped build is kept.
    void skipBuild(qint64 build);

private:
    AppApiClient& m_api;
    PreferenceStore& m_preferences;
};

extern const Provider<AppUpdateRepository> appUpdateRepositoryProvider;
