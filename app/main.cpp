/*
 * Starts the application on an engine that the host has prepared. The platform bridges are first
 * bound into the engine's container, then a coroutine runs the bootstrap, sets up the toolkit
 * translations and the desktop window, and finally shows the root view. The order matters because
 * later steps read what earlier ones put into the container.
 */
#include "main.h"

#include "app_engine.h"
#include "bootstrap.h"
#include "core/config/package_info_provider.h"
#include "core/l10n/toolkit_translations.h"
#include "core/logger/app_logger.h"
#include "core/platform/desktop_window_service.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/platform/plugin_registry.h"
#include "core/platform/tray_icon.h"
#include "core/platform/window_manager.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"

#include <QPointer>
#include <QUrl>

namespace {

// The host's bridges become the container's stores, package information, URL opener, web view,
// system notifications, save and open panels and clipboard.
void bindPlatformBridges(AppEngine& engine)
{
    ProviderContainer& container = engine.container();
    // A bridge the host does not offer comes back null and its provider is left without an
    // override. WebViewSource::create, for one, copes with a failing read of such a provider.
    if (auto* preferences = engine.registry().bridge<PreferenceStore>()) {
        container.overrideWithValue(preferenceStoreProvider, preferences);
    }
    if (auto* secrets = engine.registry().bridge<SecureStore>()) {
        container.overrideWithValue(secureStoreProvider, secrets);
    }
    if (auto* packageInfo = engine.registry().bridge<PackageInfo>()) {
        container.overrideWithValue(packageInfoProvider, packageInfo);
    }
    if (auto* urlOpener = engine.registry().bridge<UrlOpener>()) {
        container.overrideWithValue(urlOpenerProvider, urlOpener);
    }
    if (auto* webView = engine.registry().bridge<WebView>()) {
        container.overrideWithValue(webViewProvider, webView);
    }
    if (auto* notifications = engine.registry().bridge<LocalNotifications>()) {
        container.overrideWithValue(localNotificationsProvider, notifications);
    }
    if (auto* savePanel = engine.registry().bridge<SavePanel>()) {
        container.overrideWithValue(savePanelProvider, savePanel);
    }
    if (auto* openPanel = engine.registry().bridge<OpenPanel>()) {
        container.overrideWithValue(openPanelProvider, openPanel);
    }
    if (auto* clipboard = engine.registry().bridge<Clipboard>()) {
        container.overrideWithValue(clipboardProvider, clipboard);
    }
}

// The coroutine begins running at the call and goes on after its returned task is dropped. It
// holds only a reference to the engine, so that must be checked after each wait.
QCoro::Task<void> start(AppEngine& engine)
{
    // Becomes null if the engine is destroyed while the coroutine is suspended.
    QPointer guard(&engine);
    // A failed bootstrap is logged and start-up continues, so the user still gets a window.
    try {
        co_await bootstrap(engine.container());
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Start-up failed"), error);
    }
    if (!guard) {
        co_return;
    }
    // Before any of the toolkit's dialogs can open, and for every later language.
    engine.container().read(toolkitTranslationsProvider);
    // The window manager and tray icon may be null here, as the registry's answers are passed on
    // unchecked.
    co_await DesktopWindowService::instance().initialize({engine.registry().bridge<WindowManager>(),
                                                          engine.registry().bridge<TrayIcon>(),
                                                          &engine.messenger()});
    if (!guard) {
        co_return;
    }
    // Comes last, so the window service has finished its set-up before any QML of the root view
    // loads.
    engine.showRootView(QUrl(QStringLiteral("qrc:/Varmesh/App/VarmeshApp.qml")));
}

} // namespace

void runVarmeshApp(AppEngine& engine)
{
    // Must precede start(), whose bootstrap works on this container.
    bindPlatformBridges(engine);
    // The start-up steps read local files and the preference store, so the root view is
    // normally shown before this returns.
    start(engine);
}
