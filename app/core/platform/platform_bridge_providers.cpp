#include "core/platform/platform_bridge_providers.h"

#include <stdexcept>

const Provider<UrlOpener>
    urlOpenerProvider(QStringLiteral("urlOpener"), [](Ref&) -> std::unique_ptr<UrlOpener> {
        throw std::logic_error("No URL opener: the host binds its UrlOpener bridge to "
                               "urlOpenerProvider");
    });

const Provider<WebView>
    webViewProvider(QStringLiteral("webView"), [](Ref&) -> std::unique_ptr<WebView> {
        throw std::logic_error("No web view: the host binds its WebView bridge to webViewProvider");
    });

const Provider<LocalNotifications> localNotificationsProvider(
    QStringLiteral("localNotifications"), [](Ref&) -> std::unique_ptr<LocalNotifications> {
        throw std::logic_error("No system notifications: the host binds its LocalNotifications "
                               "bridge to localNotificationsProvider");
    });
