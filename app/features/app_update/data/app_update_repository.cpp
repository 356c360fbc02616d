/*
 * Brings together the backend's answer for the installed build and the skipped build number kept
 * in the preferences. It does not compare the two: check returns the backend's answer even for a
 * skipped build, so the caller has to weigh it against skippedBuild.
 */
#include "features/app_update/data/app_update_repository.h"

#include "core/network/app_api_client.h"
#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"

// Both are kept by reference, so the client and the store must outlive the repository.
AppUpdateRepository::AppUpdateRepository(AppApiClient& api, PreferenceStore& preferences)
    : m_api(api)
    , m_preferences(preferences)
{}

QCoro::Task<AppUpdateInfo> AppUpdateRepository::check(qint64 installedBuild, UpdateTarget target)
{
    AppApiClient::GetOptions options;
    // The query takes texts, so the build number goes out in decimal: 120 is sent as "120".
    options.query = {
        {QStringLiteral("platform"), target.platform},
        {QStringLiteral("channel"), updateChannelName(target.channel)},
        {QStringLiteral("build"), QString::number(installedBuild)},
    };
    // fromJson is handed over as the decoder, so its errors surface at this await together with
    // the client's own.
    co_return co_await m_api.get(QStringLiteral("/app-version/check"), &AppUpdateInfo::fromJson,
                                 std::move(options));
}

std::optional<qint64> AppUpdateRepository::skippedBuild() const
{
    return m_preferences.getInt(kSkippedBuildKey);
}

void AppUpdateRepository::skipBuild(qint64 build)
{
    // One key holds the number, so skipping 41 and then 42 leaves 42, and 41 no longer counts as
    // skipped.
    m_preferences.setInt(kSkippedBuildKey, build);
}

const Provider<AppUpdateRepository>
    appUpdateRepositoryProvider(QStringLiteral("appUpdateRepository"), [](Ref& ref) {
        return std::make_unique<AppUpdateRepository>(ref.read(appApiClientProvider),
                                                     ref.read(preferenceStoreProvider));
    });
