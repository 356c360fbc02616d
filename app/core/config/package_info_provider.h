#pragma once

#include "core/platform/package_info.h"
#include "core/state/provider.h"

// The program's package information. The host binds its bridge; without one, reading the
// handle throws and the readers fall back to their defaults.
extern const Provider<PackageInfo> packageInfoProvider;
