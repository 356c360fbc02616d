#pragma once

#include "core/config/build_distribution.h"

#include <QString>

#include <optional>

class PackageInfo;

// Finds the install channel once, from the package information, and keeps it for the run.
class BuildDistributionDetector final {
public:
    BuildDistributionDetector() = delete;

    // The cached channel; on the first call it is read from `packageInfo` (unknown when there
    // is none or it cannot be read).
    static BuildDistribution detect(const PackageInfo* packageInfo);

    // The channel of an installer store. Every store name, and none, gives unknown on the
    // desktop: no desktop store marks a test distribution.
    static BuildDistribution resolve(const std::optional<QString>& installerStore);

    // The cached channel, unknown before detect has run.
    static BuildDistribution cached();

    // Whether `distribution` lets a developer switch the backend environment.
    static bool allowsEnvironmentSwitch(BuildDistribution distribution);
    static bool allowsEnvironmentSwitch() { return allowsEnvironmentSwitch(cached()); }

    // Forgets the cached channel, so a test can detect again.
    static void resetForTesting();
};
