/*
 * Provides a placeholder that throws until the host binds its own; the lambda spells out its
 * return type because its body returns nothing to deduce it from.
 */
#include "core/config/package_info_provider.h"

#include <stdexcept>

const Provider<PackageInfo>
    packageInfoProvider(QStringLiteral("packageInfo"), [](Ref&) -> std::unique_ptr<PackageInfo> {
        throw std::logic_error("No package information: the host binds its PackageInfo bridge to "
                               "packageInfoProvider");
    });
