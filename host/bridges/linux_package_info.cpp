/*
 * Answers from macros fixed at compile time, so the values cannot change while the program runs.
 */
#include "bridges/linux_package_info.h"

#include "core/platform/plugin_registry.h"

QString LinuxPackageInfo::version() const {
    return QStringLiteral(VARMESH_VERSION);
}

QString LinuxPackageInfo::buildNumber() const {
    return QStringLiteral(VARMESH_BUILD_NUMBER);
}

std::optional<QString> LinuxPackageInfo::installerStore() const {
    const QString store = QStringLiteral(VARMESH_INSTALLER_STORE);
    // An empty macro is reported as no store, not as a store without a name.
    return store.isEmpty() ? std::nullopt : std::optional<QString>(store);
}

void registerPackageInfoBridge(PluginRegistrar& registrar) {
    registrar.publish<PackageInfo>(std::make_unique<LinuxPackageInfo>());
}
