/*
 * Runs the start-up steps in an order where later ones rely on earlier ones: the log opens first
 * because the others write to it, the configuration is loaded before the environment is restored,
 * and environment and language both read the same preference store. The shorter overload fills in
 * default options and hands over to the full one.
 */
#include "bootstrap.h"

#include "core/config/app_config.h"
#include "core/config/build_distribution_detector.h"
#include "core/config/environment_switcher.h"
#include "core/config/package_info_provider.h"
#include "core/l10n/locale_bootstrap.h"
#include "core/l10n/locale_storage.h"
#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"

#include <QElapsedTimer>

namespace {

// Turns a failed provider read into null. The pointer refers to the object the container holds, so
// it is not to be deleted.
const PackageInfo* packageInfoOrNull(ProviderContainer& container)
{
    try {
        return &container.read(packageInfoProvider);
    } catch (const std::exception&) {
        // The detector reports the missing information itself.
        return nullptr;
    }
}

} // namespace

// Nothing is awaited in the body, and a QCoro task starts at once, so the steps have finished when
// the caller receives the task.
QCoro::Task<void> bootstrap(ProviderContainer& container, BootstrapOptions options)
{
    // Never restarted, so the logged times add up: 12ms after the configuration and 15ms after the
    // environment mean 3ms for the steps between.
    QElapsedTimer stopwatch;
    stopwatch.start();
    AppLogger::init(std::move(options.logOutput));
    AppLogger::i(QStringLiteral("Starting Varmesh bootstrap..."));

    AppConfig::load(options.configSources);
    AppLogger::i(QStringLiteral("Config loaded (%1ms)").arg(stopwatch.elapsed()));

    BuildDistributionDetector::detect(packageInfoOrNull(container));

    PreferenceStore& preferences = container.read(preferenceStoreProvider);
    EnvironmentSwitcher::restore(preferences);
    AppLogger::i(QStringLiteral("Environment resolved: %1 (%2ms)")
                     .arg(AppConfig::environment())
                     .arg(stopwatch.elapsed()));

    LocaleBootstrap::load(LocaleStorage(preferences));
    AppLogger::i(QStringLiteral("Locale loaded (%1ms)").arg(stopwatch.elapsed()));
    AppLogger::i(QStringLiteral("Varmesh bootstrap complete (%1ms)").arg(stopwatch.elapsed()));
    co_return;
}

QCoro::Task<void> bootstrap(ProviderContainer& container)
{
    // Not a default argument: GCC 12 destroys a coroutine's default arguments twice.
    BootstrapOptions options;
    return bootstrap(container, std::move(options));
}
