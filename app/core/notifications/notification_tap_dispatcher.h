#pragma once

#include "core/state/provider.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class LocalNotifications;

// The one owner of the system's tap callback. The platform hands every tap to a single handler,
// yet several services post notifications; each registers the payload prefixes it posts and gets
// the taps on those. Chat notifications carry a conversation id ("c2c_", "group_"), the
// friend-request ones "friend_requests": the prefixes never overlap, so a tap reaches exactly one
// service, and the services' own notification ids never have to be told apart.
class NotificationTapDispatcher final : public QObject {
    Q_OBJECT

public:
    using TapHandler = std::function<void(const QString& payload)>;

    // `facility` may be null: the host has no system notifications, nothing is posted.
    explicit NotificationTapDispatcher(LocalNotifications* facility, QObject* parent = nullptr);

    // Routes the payloads that begin with one of `prefixes` to `handler` for as long as
    // `receiver` lives (a later registration of a prefix replaces the earlier one), then prepares
    // the facility. True when notifications can be posted; false without a facility. Throws
    // what the facility throws.
    QCoro::Task<bool> initialize(QStringList prefixes, QObject* receiver, TapHandler handler);

    // The system's notifications, or null when the host has none.
    LocalNotifications* facility() const { return m_facility; }

    // Hands `payload` to the handler of its longest matching prefix; a payload that none claims
    // is dropped.
    void dispatch(const QString& payload);

private:
    struct Route {
        QString prefix;
        QPointer<QObject> receiver;
        TapHandler handler;
    };

    QPointer<LocalNotifications> m_facility;
    QList<Route> m_routes;
};

extern const Provider<NotificationTapDispatcher> notificationTapDispatcherProvider;
