#pragma once

#include "core/platform/tray_icon.h"

// A tray icon without a tray, for tests: it keeps what it was given and counts pop-ups. The
// click helpers play the user's clicks. Removal can be made to fail.
class FakeTrayIcon final : public TrayIcon {
    Q_OBJECT

public:
    using TrayIcon::TrayIcon;

    void setIcon(const QByteArray& base64Image, int pointSize) override;
    void setToolTip(const QString& toolTip) override { m_toolTip = toolTip; }
    void setContextMenu(const QList<TrayMenuItem>& items) override;
    void popUpContextMenu() override { ++m_popUps; }
    void destroy() override;

    // A click on the menu item with `key`; false when no enabled item has it.
    bool clickMenuItem(const QString& key);
    void leftClick();
    void rightClick();

    const QByteArray& base64Image() const { return m_base64Image; }
    int pointSize() const { return m_pointSize; }
    const QString& toolTip() const { return m_toolTip; }
    const QList<TrayMenuItem>& menu() const { return m_menu; }
    int menuUpdates() const { return m_menuUpdates; }
    int popUps() const { return m_popUps; }
    bool isDestroyed() const { return m_destroyed; }
    void setFailingDestroy(bool failing) { m_failingDestroy = failing; }

private:
    QByteArray m_base64Image;
    int m_pointSize = 0;
    QString m_toolTip;
    QList<TrayMenuItem> m_menu;
    int m_menuUpdates = 0;
    int m_popUps = 0;
    bool m_destroyed = false;
    bool m_failingDestroy = false;
};
