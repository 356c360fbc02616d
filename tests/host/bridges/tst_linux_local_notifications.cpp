// System notifications through a notification server on the session bus. The test puts a
// stand-in server on the bus, so it needs a bus of its own (scripts/with-session-bus gives one);
// without one, or when a real server holds the name, it skips.

#include "bridges/linux_local_notifications.h"
#include "support/wait_for_task.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>

namespace {

// What the desktop's notification server does, as far as the bridge uses it.
class StandInServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Posted {
        QString title;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    QStringList capabilities{"body", "actions", "sound"};
    QList<Posted> posted;

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }

    uint Notify(const QString& appName, uint replacesId, const QString& icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout)
    {
        Q_UNUSED(appName);
        Q_UNUSED(replacesId);
        Q_UNUSED(icon);
        Q_UNUSED(timeout);
        posted.append({summary, body, actions, hints});
        return uint(posted.size() + 40);
    }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);
};

} // namespace

class TestLinuxLocalNotifications : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void permissionFollowsTheServer();
    void postsAndReportsTaps();
    void withoutServerNothingIsEnabled();

private:
    StandInServer m_server;
    bool m_registered = false;
};

void TestLinuxLocalNotifications::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        QSKIP("No session bus: run under scripts/with-session-bus");
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QSKIP("The session bus cannot be reached");
    }
    if (bus.interface()->isServiceRegistered(LinuxLocalNotifications::kService)) {
        QSKIP("A notification server runs on this bus; the test needs a bus of its own");
    }
    QVERIFY(
        bus.registerObject(LinuxLocalNotifications::kPath, &m_server,
                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    QVERIFY(bus.registerService(LinuxLocalNotifications::kService));
    m_registered = true;
}

void TestLinuxLocalNotifications::cleanupTestCase()
{
    if (m_registered) {
        QDBusConnection::sessionBus().unregisterService(LinuxLocalNotifications::kService);
        QDBusConnection::sessionBus().unregisterObject(LinuxLocalNotifications::kPath);
    }
}

void TestLinuxLocalNotifications::permissionFollowsTheServer()
{
    LinuxLocalNotifications notifications;
    QVERIFY(waitForTask(notifications.initialize()));
    QVERIFY(waitForTask(notifications.requestPermission()));
    QCOMPARE(waitForTask(notifications.checkPermission()),
             (NotificationPermission{true, true, true}));

    m_server.capabilities = {"body"};
    QCOMPARE(waitForTask(notifications.checkPermission()),
             (NotificationPermission{true, true, false}));
    m_server.capabilities = {"body", "actions", "sound"};
}

void TestLinuxLocalNotifications::postsAndReportsTaps()
{
    LinuxLocalNotifications notifications;
    QVERIFY(waitForTask(notifications.initialize()));
    QSignalSpy taps(&notifications, &LocalNotifications::notificationTapped);

    m_server.posted.clear();
    waitForTask(
        notifications.show({1, "Анна", "你好 & hello", "c2c_u1234567", "c2c_u1234567", true}));
    waitForTask(notifications.show({2, "Bo", "second", "group_g1", "group_g1", false}));
    QCOMPARE(m_server.posted.size(), 2);
    QCOMPARE(m_server.posted.first().title, QStringLiteral("Анна"));
    QCOMPARE(m_server.posted.first().body, QStringLiteral("你好 & hello"));
    QVERIFY(m_server.posted.first().actions.contains("default"));
    QCOMPARE(m_server.posted.at(1).hints.value("suppress-sound").toBool(), true);

    // Taps on the second notification, a tap on one that is gone, a button that is not the
    // default action.
    Q_EMIT m_server.ActionInvoked(42, "default");
    Q_EMIT m_server.NotificationClosed(41, 2);
    Q_EMIT m_server.ActionInvoked(41, "default");
    Q_EMIT m_server.ActionInvoked(99, "default");
    QTRY_COMPARE(taps.size(), 1);
    QTest::qWait(100);
    QCOMPARE(taps.size(), 1);
    QCOMPARE(taps.first().first().toString(), QStringLiteral("group_g1"));
}

void TestLinuxLocalNotifications::withoutServerNothingIsEnabled()
{
    QDBusConnection::sessionBus().unregisterService(LinuxLocalNotifications::kService);
    LinuxLocalNotifications notifications;
    QVERIFY(!waitForTask(notifications.initialize()));
    QCOMPARE(waitForTask(notifications.checkPermission()), NotificationPermission{});
    QVERIFY_THROWS_EXCEPTION(LocalNotificationsError,
                             waitForTask(notifications.show({3, "t", "b", "p", "p", true})));
    QVERIFY(QDBusConnection::sessionBus().registerService(LinuxLocalNotifications::kService));
}

QTEST_GUILESS_MAIN(TestLinuxLocalNotifications)
#include "tst_linux_local_notifications.moc"
