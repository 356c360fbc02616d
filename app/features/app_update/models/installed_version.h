#pragma once

#include "core/state/provider.h"

#include <QString>

#include <optional>

class PackageInfo;

// The running program's version as its package describes it. The build number is the
// package's build number read as a decimal integer, 0 when it is not one.
struct InstalledVersion {
    QString versionName;
    qint64 buildNumber = 0;
    std::optional<QString> installerStore;

    // The version name alone for a build number below 1, else "<name> (<build>)".
    QString label() const;

    static InstalledVersion fromPackageInfo(const PackageInfo& packageInfo);

    bool operator==(const InstalledVersion&) const = default;
};

// The installed version, read once from the package information; without package
// information, an empty name and build 0.
extern const Provider<InstalledVersion> installedVersionProvider;
