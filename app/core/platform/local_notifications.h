#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <stdexcept>

// The system refused a notification call.
class LocalNotificationsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the system allows the program to show.
struct NotificationPermission {
    bool enabled = false;
    bool alertEnabled = false;
    bool soundEnabled = false;

    bool operator==(const NotificationPermission&) const = default;
};

// One system notification to post.
struct LocalNotification {
    int id = 0;
    QString title;
    QString body;
    // Handed back when the user taps the notification.
    QString payload;
    // Notifications with the same thread are grouped by the system.
    QString threadIdentifier;
    bool playSound = true;
};

// The system's notifications: permission, posting, and taps on what was posted. Calls may
// throw LocalNotificationsError.
class LocalNotifications : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Prepares the facility; true when it can post.
    virtual QCoro::Task<bool> initialize() = 0;
    // Asks the system for alert and sound permission; true when granted.
    virtual QCoro::Task<bool> requestPermission() = 0;
    virtual QCoro::Task<NotificationPermission> checkPermission() = 0;
    virtual QCoro::Task<void> show(LocalNotification notification) = 0;
    // Withdraws what was posted with `id`: it leaves the screen, and a tap on it no longer
    // reaches the program. Nothing when nothing with that id is shown.
    virtual QCoro::Task<void> cancel(int id) = 0;

Q_SIGNALS:
    // The user tapped a notification that this program posted.
    void notificationTapped(const QString& payload);
};
