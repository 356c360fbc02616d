#include "generated_plugins.h"

#include "bridges/bridge_keys.h"
#include "bridges/keychain_secure_store.h"
#include "bridges/linux_clipboard.h"
#include "bridges/linux_local_notifications.h"
#include "bridges/linux_open_panel.h"
#include "bridges/linux_package_info.h"
#include "bridges/linux_save_panel.h"
#include "bridges/linux_screen_info.h"
#include "bridges/linux_tray_icon.h"
#include "bridges/linux_url_opener.h"
#include "bridges/linux_web_view.h"
#include "bridges/linux_window_manager.h"
#include "bridges/sqlite_preference_store.h"
#include "core/platform/plugin_registry.h"
#include "main_window.h"

#include <QCoreApplication>

namespace {
// The IM SDK's native side is linked into the program and needs no bridge; its registrar is
// requested so the registry knows the plug-in, and nothing is registered with it.
const QString kImSdkPluginKey = QStringLiteral("varmesh/im_sdk");
} // namespace

// The bridges register in this order: file picker, file panels, local notifications, photo
// library, camera scanner, package information, clipboard, screen information, preference
// store (then the secure store), IM SDK, tray icon, URL opener, web view, window manager.
void RegisterGeneratedPlugins(PluginRegistry& registry, MainWindow& window)
{
    registerSavePanelBridge(registry.registrarForPlugin(BridgeKeys::filePanels));
    registerOpenPanelBridge(registry.registrarForPlugin(BridgeKeys::filePanels));
    registerLocalNotificationsBridge(registry.registrarForPlugin(BridgeKeys::localNotifications));
    registerPackageInfoBridge(registry.registrarForPlugin(BridgeKeys::packageInfo));
    registerClipboardBridge(registry.registrarForPlugin(BridgeKeys::clipboard));
    registerScreenInfoBridge(registry.registrarForPlugin(BridgeKeys::screenInfo));
    registerPreferenceStoreBridge(registry.registrarForPlugin(BridgeKeys::preferenceStore));
    registerSecureStoreBridge(registry.registrarForPlugin(BridgeKeys::secureStore));
    registry.registrarForPlugin(kImSdkPluginKey);
    registerTrayIconBridge(registry.registrarForPlugin(BridgeKeys::trayIcon), &window);
    registerUrlOpenerBridge(registry.registrarForPlugin(BridgeKeys::urlOpener));
    registerWebViewBridge(registry.registrarForPlugin(BridgeKeys::webView));

    LinuxWindowManager* windowManager = registerWindowManagerBridge(
        registry.registrarForPlugin(BridgeKeys::windowManager), &window);
    // Destroying the window asks the application to quit, which starts the quit hand-shake.
    QObject::connect(windowManager, &LinuxWindowManager::quitRequested, qApp,
                     &QCoreApplication::quit, Qt::QueuedConnection);
}
