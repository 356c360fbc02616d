#include "bridges/linux_tray_icon.h"

#include "core/platform/plugin_registry.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QQuickWindow>
#include <QSystemTrayIcon>

LinuxTrayIcon::LinuxTrayIcon(QQuickWindow* window)
    : m_menu(std::make_unique<QMenu>())
{
    if (!window) {
        createIcon();
        return;
    }
    // The first frame is swapped on the render thread; the icon is made on this one.
    connect(window, &QQuickWindow::frameSwapped, this, &LinuxTrayIcon::createIcon,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void LinuxTrayIcon::createIcon()
{
    if (m_icon || m_destroyed) {
        return;
    }
    m_icon = new QSystemTrayIcon(this);
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { onActivated(reason); });
    m_icon->setToolTip(m_toolTip);
    if (m_hasMenu) {
        m_icon->setContextMenu(m_menu.get());
    }
    if (!m_image.isNull()) {
        m_icon->setIcon(m_image);
        m_icon->show();
    }
}

LinuxTrayIcon::~LinuxTrayIcon()
{
    // The icon goes before the menu it shows.
    delete m_icon;
}

void LinuxTrayIcon::setIcon(const QByteArray& base64Image, int pointSize)
{
    Q_UNUSED(pointSize);
    if (m_destroyed) {
        return;
    }
    QPixmap pixmap;
    if (!pixmap.loadFromData(QByteArray::fromBase64(base64Image))) {
        throw TrayIconError("the tray icon image cannot be decoded");
    }
    m_image = QIcon(pixmap);
    if (m_icon) {
        m_icon->setIcon(m_image);
        m_icon->show();
    }
}

void LinuxTrayIcon::setToolTip(const QString& toolTip)
{
    m_toolTip = toolTip;
    if (m_icon) {
        m_icon->setToolTip(toolTip);
    }
}

void LinuxTrayIcon::setContextMenu(const QList<TrayMenuItem>& items)
{
    if (m_destroyed) {
        return;
    }
    m_menu->clear();
    for (const TrayMenuItem& item : items) {
        if (item.kind == TrayMenuItem::Kind::Separator) {
            m_menu->addSeparator();
            continue;
        }
        // An ampersand in a label is text, not a keyboard mnemonic.
        QString label = item.label;
        QAction* action = m_menu->addAction(label.replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setEnabled(item.enabled);
        const int id = item.id;
        connect(action, &QAction::triggered, this, [this, id]() { Q_EMIT menuItemClicked(id); });
    }
    m_hasMenu = true;
    if (m_icon) {
        m_icon->setContextMenu(m_menu.get());
    }
}

void LinuxTrayIcon::popUpContextMenu()
{
    // An XEmbed tray has opened the icon's menu on the press already; a StatusNotifierItem host
    // that asks the program for its menu gets it here.
    if (!m_icon || m_menu->isEmpty() || m_menu->isVisible()) {
        return;
    }
    const QRect iconArea = m_icon->geometry();
    m_menu->popup(iconArea.isValid() ? iconArea.bottomLeft() : QCursor::pos());
}

void LinuxTrayIcon::destroy()
{
    m_destroyed = true;
    if (!m_icon) {
        return;
    }
    m_menu->close();
    m_icon->hide();
    delete m_icon;
}

void LinuxTrayIcon::onActivated(int reason)
{
    // Qt reports whole clicks: a left click is a press and release, as is a right click.
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        Q_EMIT mouseDown();
        Q_EMIT mouseUp();
        break;
    case QSystemTrayIcon::Context:
        Q_EMIT rightMouseDown();
        Q_EMIT rightMouseUp();
        break;
    default:
        break;
    }
}

void registerTrayIconBridge(PluginRegistrar& registrar, QQuickWindow* window)
{
    registrar.publish<TrayIcon>(std::make_unique<LinuxTrayIcon>(window));
}
