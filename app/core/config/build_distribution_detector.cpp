/*
 * Works out the install channel at most once per run and answers from a function-local cache
 * afterwards. detect fills the cache from the package information, cached only reads it, and
 * allowsEnvironmentSwitch turns a channel into a permission. Code that relies on cached should
 * therefore run after detect.
 */
#include "core/config/build_distribution_detector.h"

#include "core/logger/app_logger.h"
#include "core/platform/package_info.h"

#include <stdexcept>

namespace {

std::optional<BuildDistribution>& cache()
{
    static std::optional<BuildDistribution> distribution;
    return distribution;
}

} // namespace

BuildDistribution BuildDistributionDetector::detect(const PackageInfo* packageInfo)
{
    if (cache()) {
        return *cache();
    }
    try {
        // Throwing here sends a missing bridge down the same path as a failed store lookup.
        if (!packageInfo) {
            throw std::runtime_error("no package information on this platform");
        }
        const std::optional<QString> store = packageInfo->installerStore();
        const BuildDistribution distribution = resolve(store);
        cache() = distribution;
        AppLogger::i(QStringLiteral("BuildDistribution: %1（installerStore=%2，channel=store，"
                                    "允许切换环境=%3）")
                         .arg(build_distribution::name(distribution),
                              store ? *store : QStringLiteral("null"),
                              allowsEnvironmentSwitch(distribution) ? QStringLiteral("true")
                                                                    : QStringLiteral("false")));
    } catch (const std::exception& error) {
        // The failure is cached too, so later calls return unknown without asking the package
        // information again until resetForTesting clears it.
        cache() = BuildDistribution::unknown;
        AppLogger::w(QStringLiteral("BuildDistribution 判定失败，按 store 处理"), error);
    }
    return *cache();
}

BuildDistribution BuildDistributionDetector::resolve(const std::optional<QString>& installerStore)
{
    // The store name would be read trimmed and lower-cased; no desktop store name marks a
    // test distribution, so every name ends here.
    Q_UNUSED(installerStore);
    return BuildDistribution::unknown;
}

BuildDistribution BuildDistributionDetector::cached()
{
    // The unknown given before detection is not stored, so a later detect still does its work.
    return cache().value_or(BuildDistribution::unknown);
}

bool BuildDistributionDetector::allowsEnvironmentSwitch(BuildDistribution distribution)
{
    return distribution == BuildDistribution::development ||
           distribution == BuildDistribution::beta;
}

void BuildDistributionDetector::resetForTesting()
{
    cache().reset();
}
