/*
 * Maps the switchable backend environments to their file names and display labels, and free text
 * back to an environment. The way back compares against the same names the forward mapping gives,
 * so the two cannot drift apart.
 */
#include "core/config/app_environment.h"

namespace app_environment {

QString configName(AppEnvironment environment)
{
    switch (environment) {
    case AppEnvironment::staging:
        return QStringLiteral("staging");
    case AppEnvironment::prod:
        return QStringLiteral("prod");
    }
    // Reached only by a value outside the enumerators.
    return QString();
}

QString label(AppEnvironment environment)
{
    switch (environment) {
    case AppEnvironment::staging:
        return QStringLiteral("测试环境");
    case AppEnvironment::prod:
        return QStringLiteral("生产环境");
    }
    return QString();
}

std::optional<AppEnvironment> fromConfigName(const std::optional<QString>& name)
{
    if (!name) {
        return std::nullopt;
    }
    const QString normalized = name->trimmed().toLower();
    if (normalized.isEmpty()) {
        return std::nullopt;
    }
    for (AppEnvironment environment : all) {
        if (normalized == configName(environment)) {
            return environment;
        }
    }
    // These are accepted aliases that configName() never returns: " Test " is normalized to "test"
    // and gives staging.
    if (normalized == QLatin1String("dev") || normalized == QLatin1String("test")) {
        return AppEnvironment::staging;
    }
    return std::nullopt;
}

} // namespace app_environment
