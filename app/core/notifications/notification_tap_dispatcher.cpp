/*
 * Shows system notifications and routes taps on them to handlers chosen by payload prefix. Each
 * notification is recorded with its payload and the session current when it was posted. With a
 * container, a tap is passed on only if a record of the current session has its payload, and the
 * end of a session withdraws that session's notifications. Without a container, taps are not
 * filtered by session.
 */
#include "core/notifications/notification_tap_dispatcher.h"

#include "core/logger/app_logger.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/state/provider_container.h"
#include "core/state/session_lifetime.h"

#include <algorithm>
#include <stdexcept>

const Provider<NotificationTapDispatcher>
    notificationTapDispatcherProvider(QStringLiteral("notificationTapDispatcher"), [](Ref& ref) {
        LocalNotifications* facility = nullptr;
        try {
            facility = &ref.read(localNotificationsProvider);
        } catch (const std::logic_error& error) {
            // The dispatcher is still built, with a null facility: showing then does nothing and
            // initialize answers false, so callers need no separate case for such a host.
            AppLogger::w(QStringLiteral("No system notifications on this host"), error);
        }
        return std::make_unique<NotificationTapDispatcher>(facility, &ref.container());
    });

namespace {

// A withdrawal nobody waits for; a failure is logged.
QCoro::Task<void> withdraw(QPointer<LocalNotifications> facility, int id)
{
    if (!facility) {
        co_return;
    }
    // No caller awaits this task, so a failure has to be handled here.
    try {
        co_await facility->cancel(id);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Withdrawing a notification of an ended session failed"),
                     error);
    }
}

} // namespace

NotificationTapDispatcher::NotificationTapDispatcher(LocalNotifications* facility,
                                                     ProviderContainer* container, QObject* parent)
    : QObject(parent)
    , m_facility(facility)
    , m_container(container)
{
    if (m_facility) {
        connect(m_facility, &LocalNotifications::notificationTapped, this,
                &NotificationTapDispatcher::dispatch);
    }
}

QCoro::Task<bool> NotificationTapDispatcher::initialize(QStringList prefixes, QObject* receiver,
                                                        TapHandler handler)
{
    for (const QString& prefix : prefixes) {
        // A prefix registered again replaces its earlier route, so each prefix has one entry and
        // the choice in dispatch has no ties.
        m_routes.removeIf([&](const Route& route) { return route.prefix == prefix; });
        m_routes.append({prefix, receiver, handler});
    }
    if (!m_facility) {
        co_return false;
    }
    co_return co_await m_facility->initialize();
}

QObject* NotificationTapDispatcher::currentSession() const
{
    return m_container ? &m_container->read(sessionLifetimeProvider) : nullptr;
}

QCoro::Task<void> NotificationTapDispatcher::show(LocalNotification notification)
{
    const QPointer<LocalNotifications> facility = m_facility;
    if (!facility) {
        co_return;
    }
    // The dispatcher may be destroyed while the facility is awaited; members are used after that
    // point only once this pointer has been checked.
    const QPointer<NotificationTapDispatcher> self(this);
    const QPointer<QObject> session = currentSession();
    const int id = notification.id;
    if (session) {
        // One connection per session, however many notifications it shows.
        connect(session, &QObject::destroyed, this, &NotificationTapDispatcher::withdrawEnded,
                Qt::UniqueConnection);
    }
    // Recorded before the await, so that a tap or the end of the session meanwhile finds the
    // entry. Showing the same id again overwrites its record, and the old payload no longer counts
    // for it.
    m_posted.insert(id, Posted{notification.payload, session});
    co_await facility->show(notification);
    // The session ended while the notification was on its way: it goes at once.
    if (self && m_container && !session) {
        m_posted.remove(id);
        withdraw(facility, id);
    }
}

// Qt clears the QPointers to an object before it emits destroyed, so the entries of the ended
// session are recognised by their null session. A named slot is needed because
// Qt::UniqueConnection does not work with lambdas.
void NotificationTapDispatcher::withdrawEnded()
{
    for (auto posted = m_posted.begin(); posted != m_posted.end();) {
        if (m_container && !posted->session) {
            withdraw(m_facility, posted.key());
            posted = m_posted.erase(posted);
        } else {
            ++posted;
        }
    }
}

void NotificationTapDispatcher::dispatch(const QString& payload)
{
    if (m_container) {
        const QObject* session = currentSession();
        // The tap brings only a payload, no id, so the records are searched by payload. The
        // session must match as well, or a payload posted under an earlier session could open
        // something in this one.
        const bool ofThisSession =
            std::any_of(m_posted.cbegin(), m_posted.cend(), [&](const Posted& posted) {
                return posted.session == session && posted.payload == payload;
            });
        if (!ofThisSession) {
            AppLogger::i(QStringLiteral("Notification tap of an ended session dropped"));
            return;
        }
    }
    const Route* best = nullptr;
    for (const Route& route : std::as_const(m_routes)) {
        // The longest prefix wins, whatever the order of registration: with routes "a:" and
        // "a:b:", the payload "a:b:7" goes to the second. A route whose receiver is null is passed
        // over, so a shorter prefix can still take the tap.
        if (route.receiver && payload.startsWith(route.prefix) &&
            (!best || route.prefix.size() > best->prefix.size())) {
            best = &route;
        }
    }
    if (!best) {
        AppLogger::d(QStringLiteral("Notification tap without a handler: payload=") + payload);
        return;
    }
    // The handler may register again and so change the routes.
    const TapHandler handler = best->handler;
    handler(payload);
}
