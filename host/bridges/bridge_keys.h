#pragma once

#include <QString>

// The registration key of each Linux platform bridge: the host asks the registry for the
// registrar under the key and hands it to the bridge's registration function.
namespace BridgeKeys {
inline const QString packageInfo = QStringLiteral("varmesh/package_info");
inline const QString screenInfo = QStringLiteral("varmesh/screen_info");
inline const QString preferenceStore = QStringLiteral("varmesh/preference_store");
inline const QString secureStore = QStringLiteral("varmesh/secure_store");
inline const QString windowManager = QStringLiteral("varmesh/window_manager");
inline const QString localNotifications = QStringLiteral("varmesh/local_notifications");
inline const QString trayIcon = QStringLiteral("varmesh/tray_icon");
inline const QString urlOpener = QStringLiteral("varmesh/url_opener");
inline const QString webView = QStringLiteral("varmesh/web_view");
inline const QString filePanels = QStringLiteral("varmesh/file_panels");
inline const QString clipboard = QStringLiteral("varmesh/clipboard");
} // namespace BridgeKeys
