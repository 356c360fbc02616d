#pragma once

#include "core/config/app_config.h"

#include <QString>

// Loads a configuration whose API base URL is `url`, as the build would fix it.
inline void useApiBaseUrl(const QString& url)
{
    AppConfig::resetForTesting();
    AppConfigSources sources;
    sources.assetRoot = QStringLiteral(":/no-assets/");
    sources.buildValues = {{QStringLiteral("APP_ENV"), QStringLiteral("test")},
                           {QStringLiteral("API_BASE_URL"), url}};
    sources.processEnvironment = [](const QString&) { return QString(); };
    AppConfig::load(sources);
}
