/*
 * Creates the IM SDK object and its start settings, deriving the service address from the API base
 * URL.
 */
#include "features/im/data/im_sdk_providers.h"

#include "core/config/app_config.h"
#include "core/state/provider_container.h"
#include "im/ws_im_sdk.h"

#include <QStandardPaths>

const Provider<im::ImSdk> imSdkProvider(QStringLiteral("imSdk"),
                                        [](Ref&) { return std::make_unique<im::WsImSdk>(); });

const Provider<im::InitOptions> imInitOptionsProvider(QStringLiteral("imInitOptions"), [](Ref&) {
    auto options = std::make_unique<im::InitOptions>();
    options->serviceUrl = imServiceUrlFor(QUrl(AppConfig::apiBaseUrl()));
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Without a writable location the directory keeps its default, since joining would give "/im"
    // at the file system root.
    if (!dataDir.isEmpty()) {
        options->localStoreDir = dataDir + QStringLiteral("/im");
    }
    return options;
});

QUrl imServiceUrlFor(const QUrl& apiBaseUrl)
{
    // Sign-in details in the base URL are dropped with its path and query, while an explicit port
    // stays: 8443 under https is still 8443 under wss.
    QUrl url = apiBaseUrl.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemovePath |
                                   QUrl::RemoveUserInfo);
    // Any scheme other than https gives ws.
    url.setScheme(apiBaseUrl.scheme() == QLatin1String("https") ? QStringLiteral("wss")
                                                                : QStringLiteral("ws"));
    url.setPath(QStringLiteral("/im/ws"));
    return url;
}
