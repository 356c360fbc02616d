/*
 * Switches the running configuration to another backend environment, stores the choice and
 * reapplies it at the next start. restore comes first: it fills the table of declared API URLs
 * that current and hasInconsistentConfig compare the active URL with. Both restore and switchTo
 * ask BuildDistributionDetector whether the install channel permits a switch.
 */
#include "core/config/environment_switcher.h"

#include "core/config/app_config.h"
#include "core/constants/storage_keys.h"
#include "core/logger/app_logger.h"
#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"

#include <map>

namespace {

// The normalised API URL each environment's file declares, read at start-up.
std::map<AppEnvironment, QString>& declaredBaseUrls()
{
    static std::map<AppEnvironment, QString> urls;
    return urls;
}

// Rebuilds the table from scratch. Each environment has its own try block, so one unreadable
// declaration costs only that environment's entry and the others can still be matched.
void cacheDeclaredBaseUrls()
{
    declaredBaseUrls().clear();
    for (AppEnvironment environment : app_environment::all) {
        const QString name = app_environment::configName(environment);
        try {
            declaredBaseUrls()[environment] =
                EnvironmentSwitcher::normalizeUrl(AppConfig::declaredApiBaseUrlOf(name));
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("读取 %1.json 的 apiBaseUrl 失败").arg(name), error);
        }
    }
}

// Finds the environment whose declared URL equals the given one after both are normalised. If two
// environments declare the same URL, the one earlier in app_environment::all wins.
std::optional<AppEnvironment> matchByBaseUrl(const QString& url)
{
    const QString normalized = EnvironmentSwitcher::normalizeUrl(url);
    // An empty address identifies no environment; the empty check in the loop likewise skips
    // environments that declare none.
    if (normalized.isEmpty()) {
        return std::nullopt;
    }
    for (AppEnvironment environment : app_environment::all) {
        const auto it = declaredBaseUrls().find(environment);
        if (it != declaredBaseUrls().end() && !it->second.isEmpty() && it->second == normalized) {
            return environment;
        }
    }
    return std::nullopt;
}

} // namespace

// The channel comes from the constructor's default argument, evaluated when the object is built.
// If that happens before detection, the object keeps unknown and refuses every switch.
const Provider<EnvironmentSwitcher>
    environmentSwitcherProvider(QStringLiteral("environmentSwitcher"), [](Ref& ref) {
        return std::make_unique<EnvironmentSwitcher>(ref.read(preferenceStoreProvider));
    });

EnvironmentSwitcher::EnvironmentSwitcher(PreferenceStore& preferences,
                                         BuildDistribution distribution)
    : m_preferences(preferences)
    , m_distribution(distribution)
{}

void EnvironmentSwitcher::restore(PreferenceStore& preferences, BuildDistribution distribution)
{
    // Done before the permission check, because current needs the table on every channel,
    // including those that may not switch.
    cacheDeclaredBaseUrls();
    try {
        // Read before the permission check so that the log line below can name the choice being
        // removed.
        const std::optional<QString> stored =
            preferences.getString(storage_keys::environmentOverride);
        if (!BuildDistributionDetector::allowsEnvironmentSwitch(distribution)) {
            if (preferences.contains(storage_keys::environmentOverride)) {
                preferences.remove(storage_keys::environmentOverride);
                AppLogger::w(QStringLiteral("当前包不允许切换环境，已清除残留的环境偏好: ") +
                             stored.value_or(QString()));
            }
            return;
        }
        const std::optional<AppEnvironment> environment = app_environment::fromConfigName(stored);
        // With no stored choice, or one that names no known environment, the configuration stays
        // as loaded.
        if (!environment) {
            return;
        }
        const QString name = app_environment::configName(*environment);
        AppConfig::applyEnvironmentOverride(name);
        AppLogger::i(QStringLiteral("已恢复环境偏好: %1(%2)")
                         .arg(app_environment::label(*environment), name));
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("恢复环境偏好失败，使用编译期环境"), error);
    }
}

AppEnvironment EnvironmentSwitcher::current() const
{
    // The URL is asked before the name: if the active URL matches staging's while the name says
    // prod, the result is staging.
    if (const auto matched = matchByBaseUrl(AppConfig::apiBaseUrl())) {
        return *matched;
    }
    return app_environment::fromConfigName(AppConfig::environment())
        .value_or(AppEnvironment::staging);
}

bool EnvironmentSwitcher::switchTo(AppEnvironment environment)
{
    const QString name = app_environment::configName(environment);
    if (!BuildDistributionDetector::allowsEnvironmentSwitch(m_distribution)) {
        AppLogger::w(QStringLiteral("当前包不允许切换环境，忽略切换请求: ") + name);
        return false;
    }
    // Returning false here also tells the caller that no sign-out is needed.
    if (environment == current()) {
        return false;
    }
    // The override takes effect before it is stored. If storing fails, the switch still holds for
    // this run and true is returned, but the choice may be gone after a restart.
    AppConfig::applyEnvironmentOverride(name);
    try {
        m_preferences.setString(storage_keys::environmentOverride, name);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("持久化环境偏好失败"), error);
    }
    AppLogger::i(QStringLiteral("环境已切换: %1，apiBaseUrl=%2")
                     .arg(app_environment::label(environment), AppConfig::apiBaseUrl()));
    return true;
}

bool EnvironmentSwitcher::hasInconsistentConfig() const
{
    const auto matched = matchByBaseUrl(AppConfig::apiBaseUrl());
    const auto named = app_environment::fromConfigName(AppConfig::environment());
    // If either side cannot be determined there is nothing to compare, and the answer is false.
    return matched && named && *matched != *named;
}

QString EnvironmentSwitcher::normalizeUrl(const QString& url)
{
    // Trimming comes first so that trailing slashes are really at the end: " HOST/v1// " becomes
    // "host/v1".
    QString normalized = url.trimmed().toLower();
    while (normalized.endsWith(u'/')) {
        normalized.chop(1);
    }
    return normalized;
}
