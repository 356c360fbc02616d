/*
 * Stores what the tray is given and plays clicks by emitting the inherited signals.
 */
#include "support/fake_tray_icon.h"

void FakeTrayIcon::setIcon(const QByteArray& base64Image, int pointSize)
{
    m_base64Image = base64Image;
    m_pointSize = pointSize;
}

void FakeTrayIcon::setContextMenu(const QList<TrayMenuItem>& items)
{
    m_menu = items;
    ++m_menuUpdates;
}

void FakeTrayIcon::destroy()
{
    // Throws before m_destroyed is set, so a refused removal leaves isDestroyed() false.
    if (m_failingDestroy) {
        throw TrayIconError("the tray refused to remove the icon");
    }
    m_destroyed = true;
}

bool FakeTrayIcon::clickMenuItem(const QString& key)
{
    for (const TrayMenuItem& item : std::as_const(m_menu)) {
        // A disabled item is passed over, so a later enabled one with the same key still gets the
        // click.
        if (item.kind == TrayMenuItem::Kind::Normal && item.key == key && item.enabled) {
            Q_EMIT menuItemClicked(item.id);
            return true;
        }
    }
    return false;
}

void FakeTrayIcon::leftClick()
{
    Q_EMIT mouseDown();
    Q_EMIT mouseUp();
}

void FakeTrayIcon::rightClick()
{
    Q_EMIT rightMouseDown();
    Q_EMIT rightMouseUp();
}
