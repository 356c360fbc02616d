/*
 * Shows notifications by calling the desktop's notification server over D-Bus without blocking,
 * and turns the server's signals into taps. show() files the caller's id and payload in m_shown
 * under the server's id; cancel() searches that table by the caller's id, and the signal slots
 * look it up by the server's. initialize() has to run before show(): it connects the signals and
 * learns whether bodies are read as markup.
 */
#include "bridges/linux_local_notifications.h"

#include "core/platform/plugin_registry.h"

#include <QCoroSignal>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace {

const QString kDefaultAction = QStringLiteral("default");

// The watcher lives in this coroutine's frame until the reply is read. A failed call does not
// throw here: it comes back as a message of another type than ReplyMessage, which callers test
// for.
QCoro::Task<QDBusMessage> callAsync(QDBusConnection bus, QDBusMessage message)
{
    QDBusPendingCallWatcher watcher(bus.asyncCall(message));
    if (!watcher.isFinished()) {
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    }
    co_return watcher.reply();
}

QDBusMessage notificationsCall(const QString& method)
{
    return QDBusMessage::createMethodCall(LinuxLocalNotifications::kService,
                                          LinuxLocalNotifications::kPath,
                                          LinuxLocalNotifications::kInterface, method);
}

} // namespace

LinuxLocalNotifications::LinuxLocalNotifications(QDBusConnection bus)
    : m_bus(std::move(bus))
{}

QCoro::Task<bool> LinuxLocalNotifications::initialize()
{
    if (!m_bus.isConnected()) {
        co_return false;
    }
    // The flag is set before the first suspension, so a repeated or overlapping initialize() does
    // not connect the slots a second time.
    if (!m_listening) {
        m_listening = true;
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                      SLOT(onActionInvoked(uint, QString)));
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                      SLOT(onNotificationClosed(uint, uint)));
    }
    // This object may be destroyed while the reply is awaited, so the guard is tested before
    // m_bodyMarkup is written.
    const QPointer<LinuxLocalNotifications> self(this);
    const QStringList caps = co_await capabilities();
    if (!self) {
        co_return false;
    }
    m_bodyMarkup = caps.contains(QStringLiteral("body-markup"));
    co_return !caps.isEmpty();
}

QCoro::Task<bool> LinuxLocalNotifications::requestPermission()
{
    // Nothing to ask on Linux: the answer is whether a server will show them.
    const NotificationPermission permission = co_await checkPermission();
    co_return permission.enabled;
}

QCoro::Task<NotificationPermission> LinuxLocalNotifications::checkPermission()
{
    const QStringList caps = co_await capabilities();
    const bool enabled = !caps.isEmpty();
    // Capabilities of "body" and "sound" give {true, true, true}, "body" alone gives {true, true,
    // false}, and an empty list gives false throughout.
    co_return NotificationPermission{enabled, enabled,
                                     enabled && caps.contains(QStringLiteral("sound"))};
}

// An empty list stands for a missing bus, an error reply and a reply without arguments alike;
// callers take it to mean that no server will show notifications.
QCoro::Task<QStringList> LinuxLocalNotifications::capabilities()
{
    if (!m_bus.isConnected()) {
        co_return QStringList();
    }
    const QDBusMessage reply =
        co_await callAsync(m_bus, notificationsCall(QStringLiteral("GetCapabilities")));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        co_return QStringList();
    }
    co_return reply.arguments().constFirst().toStringList();
}

QCoro::Task<void> LinuxLocalNotifications::show(LocalNotification notification)
{
    if (!m_bus.isConnected()) {
        throw LocalNotificationsError("no session bus to reach the notification server");
    }
    QDBusMessage call = notificationsCall(QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("category"), QStringLiteral("im.received")},
        {QStringLiteral("desktop-entry"), QStringLiteral("varmesh")},
        {QStringLiteral("suppress-sound"), !notification.playSound},
        {QStringLiteral("x-varmesh-thread"), notification.threadIdentifier},
    };
    // The order is that of Notify: program name, replaced id, icon, summary, body, actions, hints,
    // timeout. The id 0 asks for a new notification and has to be unsigned, since D-Bus tells the
    // two integer types apart. Actions come as pairs of key and label, and -1 leaves the timeout
    // to the server.
    call << QStringLiteral("Varmesh") << uint(0) << QString() << notification.title
         << (m_bodyMarkup ? notification.body.toHtmlEscaped() : notification.body)
         << QStringList{kDefaultAction, notification.title} << hints << int(-1);
    const QPointer<LinuxLocalNotifications> self(this);
    const QDBusMessage reply = co_await callAsync(m_bus, call);
    if (!self) {
        co_return;
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        const QString reason = reply.errorMessage();
        throw LocalNotificationsError("the notification server refused the notification: " +
                                      reason.toStdString());
    }
    // Showing the same id again adds a second entry: if id 3 was shown as server ids 7 and 8,
    // cancel(3) closes both.
    m_shown.insert(reply.arguments().constFirst().toUInt(),
                   Shown{notification.id, notification.payload});
}

QCoro::Task<void> LinuxLocalNotifications::cancel(int id)
{
    // The closes below suspend, and m_shown can change meanwhile, so only this local list is
    // walked across them.
    QList<uint> serverIds;
    for (auto shown = m_shown.begin(); shown != m_shown.end();) {
        if (shown->id == id) {
            serverIds.append(shown.key());
            shown = m_shown.erase(shown);
        } else {
            ++shown;
        }
    }
    // Forgotten first: a tap that crosses the close reaches nobody.
    const QPointer<LinuxLocalNotifications> self(this);
    for (const uint serverId : serverIds) {
        QDBusMessage call = notificationsCall(QStringLiteral("CloseNotification"));
        call << serverId;
        co_await callAsync(m_bus, call);
        if (!self) {
            co_return;
        }
    }
}

void LinuxLocalNotifications::onActionInvoked(uint serverId, const QString& actionKey)
{
    // Ids missing from m_shown are passed over: they may belong to another program's notification
    // or to one already cancelled.
    if (actionKey != kDefaultAction || !m_shown.contains(serverId)) {
        return;
    }
    // take() drops the entry before the signal goes out, so a further action on the same
    // notification emits nothing.
    Q_EMIT notificationTapped(m_shown.take(serverId).payload);
}

void LinuxLocalNotifications::onNotificationClosed(uint serverId, uint reason)
{
    Q_UNUSED(reason);
    m_shown.remove(serverId);
}

void registerLocalNotificationsBridge(PluginRegistrar& registrar)
{
    registrar.publish<LocalNotifications>(std::make_unique<LinuxLocalNotifications>());
}
