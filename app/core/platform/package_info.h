#pragma once

#include <QString>

#include <optional>

// What the running program knows of its own package.
class PackageInfo {
public:
    virtual ~PackageInfo() = default;

    // The version name, such as "1.0.0".
    virtual QString version() const = 0;
    // The build number as the build set it, such as "42".
    virtual QString buildNumber() const = 0;
    // The channel the program was installed from, or nullopt when it did not come from a store.
    virtual std::optional<QString> installerStore() const = 0;
};
