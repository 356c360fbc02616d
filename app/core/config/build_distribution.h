#pragma once

#include <QString>

// The channel the program was installed through. The first two are test distributions, on
// which a developer may switch the backend environment; the others are not.
enum class BuildDistribution { development, beta, store, unknown };

namespace build_distribution {

QString name(BuildDistribution distribution);

} // namespace build_distribution
