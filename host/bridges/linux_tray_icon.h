#pragma once

#include "core/platform/tray_icon.h"

#include <QPointer>
#include <QSystemTrayIcon>

#include <memory>

class PluginRegistrar;
class QMenu;

// The tray icon on QSystemTrayIcon (XEmbed or StatusNotifierItem, whichever the desktop offers;
// without a tray host nothing shows). The menu is the icon's own context menu, so the tray host
// shows it wherever a self-made popup would not appear (StatusNotifierItem hosts show only the
// menu they are given).
class LinuxTrayIcon final : public TrayIcon {
    Q_OBJECT

public:
    LinuxTrayIcon();
    ~LinuxTrayIcon() override;

    // The tray host decides the pixel size on Linux; `pointSize` is not used.
    void setIcon(const QByteArray& base64Image, int pointSize) override;
    void setToolTip(const QString& toolTip) override;
    void setContextMenu(const QList<TrayMenuItem>& items) override;
    void popUpContextMenu() override;
    void destroy() override;

    // For tests: the menu as last set, and the icon while it is there.
    QMenu* menu() const { return m_menu.get(); }
    QSystemTrayIcon* systemTrayIcon() const { return m_icon; }

private:
    void onActivated(int reason);

    QPointer<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
};

// Publishes the tray icon under TrayIcon; registration key BridgeKeys::trayIcon.
void registerTrayIconBridge(PluginRegistrar& registrar);
