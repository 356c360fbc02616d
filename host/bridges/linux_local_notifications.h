#pragma once

#include "core/platform/local_notifications.h"

#include <QDBusConnection>
#include <QHash>

class PluginRegistrar;

// System notifications through the desktop's notification server (org.freedesktop.Notifications
// on the session bus). Linux asks no permission: notifications are enabled while a server is
// there, and sound while it announces the "sound" capability. A server that reads markup in
// bodies gets the body escaped: bodies carry other people's text.
class LinuxLocalNotifications final : public LocalNotifications {
    Q_OBJECT

public:
    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

    explicit LinuxLocalNotifications(QDBusConnection bus = QDBusConnection::sessionBus());

    QCoro::Task<bool> initialize() override;
    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<NotificationPermission> checkPermission() override;
    QCoro::Task<void> show(LocalNotification notification) override;
    QCoro::Task<void> cancel(int id) override;

private Q_SLOTS:
    void onActionInvoked(uint serverId, const QString& actionKey);
    void onNotificationClosed(uint serverId, uint reason);

private:
    QCoro::Task<QStringList> capabilities();

    QDBusConnection m_bus;
    bool m_listening = false;
    // The server announced "body-markup" when it was last asked.
    bool m_bodyMarkup = false;
    struct Shown {
        int id = 0;
        QString payload;
    };
    // Each notification on screen, by the server's id for it.
    QHash<uint, Shown> m_shown;
};

// Publishes the notifications under LocalNotifications; registration key
// BridgeKeys::localNotifications.
void registerLocalNotificationsBridge(PluginRegistrar& registrar);
