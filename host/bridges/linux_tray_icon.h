#pragma once

#include "core/platform/tray_icon.h"

#include <QIcon>
#include <QPointer>
#include <QSystemTrayIcon>

#include <memory>

class PluginRegistrar;
class QMenu;
class QQuickWindow;

// The tray icon on QSystemTrayIcon (XEmbed or StatusNotifierItem, whichever the desktop offers;
// without a tray host nothing shows). The menu is the icon's own context menu, so the tray host
// shows it wherever a self-made popup would not appear (StatusNotifierItem hosts show only the
// menu they are given).
// Making the system tray icon asks the session bus for a tray host, a round trip that the
// window's first frame need not wait for: with `window`, the icon is made once that window has
// shown its first frame, and what was set before then is applied to it.
class LinuxTrayIcon final : public TrayIcon {
    Q_OBJECT

public:
    explicit LinuxTrayIcon(QQuickWindow* window = nullptr);
    ~LinuxTrayIcon() override;

    // The tray host decides the pixel size on Linux; `pointSize` is not used.
    void setIcon(const QByteArray& base64Image, int pointSize) override;
    void setToolTip(const QString& toolTip) override;
    void setContextMenu(const QList<TrayMenuItem>& items) override;
    void popUpContextMenu() override;
    void destroy() override;

    // For tests: the menu as last set, and the icon once made and while it is there.
    QMenu* menu() const { return m_menu.get(); }
    QSystemTrayIcon* systemTrayIcon() const { return m_icon; }

private:
    void createIcon();
    void onActivated(int reason);

    QPointer<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
    bool m_destroyed = false;
    // What is set before the icon is made.
    QIcon m_image;
    QString m_toolTip;
    bool m_hasMenu = false;
};

// Publishes the tray icon of `window` under TrayIcon; registration key BridgeKeys::trayIcon.
void registerTrayIconBridge(PluginRegistrar& registrar, QQuickWindow* window);
