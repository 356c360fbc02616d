/*
 * Turns an install channel into the lower-case word used for it in log lines; without a default
 * label, compilers can warn when an enumerator lacks a case.
 */
#include "core/config/build_distribution.h"

namespace build_distribution {

QString name(BuildDistribution distribution)
{
    switch (distribution) {
    case BuildDistribution::development:
        return QStringLiteral("development");
    case BuildDistribution::beta:
        return QStringLiteral("beta");
    case BuildDistribution::store:
        return QStringLiteral("store");
    case BuildDistribution::unknown:
        return QStringLiteral("unknown");
    }
    return QString();
}

} // namespace build_distribution
