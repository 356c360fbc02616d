#pragma once

#include "core/platform/package_info.h"

class PluginRegistrar;

// The package information the build wrote into the program. The installer store is set only by
// builds made for a store; a program built from source or installed from a Debian package has
// none.
class LinuxPackageInfo final : public PackageInfo {
public:
    QString version() const override;
    QString buildNumber() const override;
    std::optional<QString> installerStore() const override;
};

// Publishes the package information under PackageInfo; registration key
// BridgeKeys::packageInfo.
void registerPackageInfoBridge(PluginRegistrar& registrar);
