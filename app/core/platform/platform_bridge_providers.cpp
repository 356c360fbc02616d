/*
 * Defines one provider per host bridge, each with a default factory that throws instead of
 * building anything. The exception therefore appears when an unbound bridge is read, not when the
 * program starts, and its message names the provider to bind. The definitions share no state and
 * need no order among themselves.
 */
#include "core/platform/platform_bridge_providers.h"

#include <stdexcept>

// The return type is spelled out because a lambda that only throws would deduce void, which cannot
// stand for a factory of std::unique_ptr.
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

const Provider<SavePanel>
    savePanelProvider(QStringLiteral("savePanel"), [](Ref&) -> std::unique_ptr<SavePanel> {
        throw std::logic_error("No save panel: the host binds its SavePanel bridge to "
                               "savePanelProvider");
    });

const Provider<OpenPanel>
    openPanelProvider(QStringLiteral("openPanel"), [](Ref&) -> std::unique_ptr<OpenPanel> {
        throw std::logic_error("No open panel: the host binds its OpenPanel bridge to "
                               "openPanelProvider");
    });

const Provider<Clipboard>
    clipboardProvider(QStringLiteral("clipboard"), [](Ref&) -> std::unique_ptr<Clipboard> {
        throw std::logic_error("No clipboard: the host binds its Clipboard bridge to "
                               "clipboardProvider");
    });
