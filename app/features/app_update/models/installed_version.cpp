/*
 * Turns package information into the version value that update checks and labels use, falling back
 * to a default value when the information cannot be read.
 */
#include "features/app_update/models/installed_version.h"

#include "core/config/package_info_provider.h"
#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"

QString InstalledVersion::label() const
{
    if (buildNumber < 1) {
        return versionName;
    }
    return versionName + QStringLiteral(" (") + QString::number(buildNumber) + QLatin1Char(')');
}

InstalledVersion InstalledVersion::fromPackageInfo(const PackageInfo& packageInfo)
{
    bool decimal = false;
    // toLongLong clears the flag for text such as "1.2" or a number too large for 64 bits. "42"
    // gives 42, so version 1.3 is then labelled "1.3 (42)".
    const qint64 build = packageInfo.buildNumber().toLongLong(&decimal, 10);
    return InstalledVersion{packageInfo.version(), decimal ? build : 0,
                            packageInfo.installerStore()};
}

const Provider<InstalledVersion>
    installedVersionProvider(QStringLiteral("installedVersion"), [](Ref& ref) {
        try {
            return std::make_unique<InstalledVersion>(
                InstalledVersion::fromPackageInfo(ref.read(packageInfoProvider)));
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("Package information unavailable"), error);
            return std::make_unique<InstalledVersion>();
        }
    });
