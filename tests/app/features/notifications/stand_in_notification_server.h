#pragma once

#include "bridges/linux_local_notifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

// The desktop's notification server as far as the program uses it.
class StandInNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Posted {
        uint id = 0;
        QString summary;
        QString body;
        QStringList actions;
    };
    QList<Posted> posted;
    // The ids the program closed, in order.
    QList<uint> closed;

public Q_SLOTS:
    QStringList GetCapabilities() { return {"body", "body-markup", "actions"}; }

    uint Notify(const QString& appName, uint replacesId, const QString& icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout)
    {
        Q_UNUSED(appName);
        Q_UNUSED(replacesId);
        Q_UNUSED(icon);
        Q_UNUSED(hints);
        Q_UNUSED(timeout);
        const uint id = uint(posted.size() + 100);
        posted.append({id, summary, body, actions});
        return id;
    }

    void CloseNotification(uint id)
    {
        closed.append(id);
        Q_EMIT NotificationClosed(id, 3);
    }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);
};

// Puts a stand-in on the test's private session bus under the notification service's name, on a
// connection of its own, until it is destroyed.
class PublishedNotificationServer {
public:
    // Empty when it is published, else why not; `skip` says the test cannot run here (no
    // private bus, or a server of someone else's on it) rather than failed.
    QString publish(StandInNotificationServer& server, const QString& connectionName, bool& skip)
    {
        skip = true;
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            return QStringLiteral("needs a private session bus (scripts/with-session-bus)");
        }
        m_connectionName = connectionName;
        m_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName));
        if (m_bus->isConnected() &&
            m_bus->interface()->isServiceRegistered(LinuxLocalNotifications::kService)) {
            return QStringLiteral("a notification server already runs on this bus");
        }
        skip = false;
        const bool published = m_bus->isConnected() &&
                               m_bus->registerObject(LinuxLocalNotifications::kPath, &server,
                                                     QDBusConnection::ExportAllSlots |
                                                         QDBusConnection::ExportAllSignals) &&
                               m_bus->registerService(LinuxLocalNotifications::kService);
        return published ? QString() : QStringLiteral("the stand-in could not be published");
    }

    ~PublishedNotificationServer()
    {
        if (m_bus) {
            m_bus->unregisterService(LinuxLocalNotifications::kService);
            m_bus->unregisterObject(LinuxLocalNotifications::kPath);
            m_bus.reset();
            QDBusConnection::disconnectFromBus(m_connectionName);
        }
    }

private:
    std::unique_ptr<QDBusConnection> m_bus;
    QString m_connectionName;
};
