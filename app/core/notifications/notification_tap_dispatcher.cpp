#include "core/notifications/notification_tap_dispatcher.h"

#include "core/logger/app_logger.h"
#include "core/platform/local_notifications.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/state/provider_container.h"

#include <stdexcept>

const Provider<NotificationTapDispatcher>
    notificationTapDispatcherProvider(QStringLiteral("notificationTapDispatcher"), [](Ref& ref) {
        LocalNotifications* facility = nullptr;
        try {
            facility = &ref.read(localNotificationsProvider);
        } catch (const std::logic_error& error) {
            AppLogger::w(QStringLiteral("No system notifications on this host"), error);
        }
        return std::make_unique<NotificationTapDispatcher>(facility);
    });

NotificationTapDispatcher::NotificationTapDispatcher(LocalNotifications* facility, QObject* parent)
    : QObject(parent)
    , m_facility(facility)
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
        m_routes.removeIf([&](const Route& route) { return route.prefix == prefix; });
        m_routes.append({prefix, receiver, handler});
    }
    if (!m_facility) {
        co_return false;
    }
    co_return co_await m_facility->initialize();
}

void NotificationTapDispatcher::dispatch(const QString& payload)
{
    const Route* best = nullptr;
    for (const Route& route : std::as_const(m_routes)) {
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
