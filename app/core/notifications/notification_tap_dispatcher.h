#pragma once

#include "core/platform/local_notifications.h"
#include "core/state/provider.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class ProviderContainer;

// The one owner of the system's notifications and their tap callback. The platform hands every
// tap to a single handler, yet several services post notifications; each registers the payload
// prefixes it posts and gets the taps on those. Chat notifications carry a conversation id
// ("c2c_", "group_"), the friend-request ones "friend_requests": the prefixes never overlap, so a
// tap reaches exactly one service, and the services' own notification ids never have to be told
// apart.
//
// What is posted belongs to the signed-in user's session (the container's SessionLifetime): when
// the session ends, its notifications are withdrawn, and a tap is handed over only while a
// notification with that payload of the current session is shown.
class NotificationTapDispatcher final : public QObject {
    Q_OBJECT

public:
    using TapHandler = std::function<void(const QString& payload)>;

    // `facility` may be null: the host has no system notifications, nothing is posted. Without a
    // container nothing ties a notification to a session.
    explicit NotificationTapDispatcher(LocalNotifications* facility,
                                       ProviderContainer* container = nullptr,
                                       QObject* parent = nullptr);

    // Routes the payloads that begin with one of `prefixes` to `handler` for as long as
    // `receiver` lives (a later registration of a prefix replaces the earlier one), then prepares
    // the facility. True when notifications can be posted; false without a facility. Throws
    // what the facility throws.
    QCoro::Task<bool> initialize(QStringList prefixes, QObject* receiver, TapHandler handler);

    // The system's notifications, or null when the host has none.
    LocalNotifications* facility() const { return m_facility; }

    // Posts `notification` for the current session. Throws what the facility throws; nothing
    // without a facility.
    QCoro::Task<void> show(LocalNotification notification);

    // Hands `payload` to the handler of its longest matching prefix; a payload that none claims,
    // or that no notification of the current session carries, is dropped.
    void dispatch(const QString& payload);

private:
    struct Route {
        QString prefix;
        QPointer<QObject> receiver;
        TapHandler handler;
    };

    struct Posted {
        QString payload;
        QPointer<QObject> session;
    };

    QObject* currentSession() const;
    void withdrawEnded();

    QPointer<LocalNotifications> m_facility;
    QPointer<ProviderContainer> m_container;
    QList<Route> m_routes;
    // What this run posted and has not withdrawn, by notification id.
    QHash<int, Posted> m_posted;
};

extern const Provider<NotificationTapDispatcher> notificationTapDispatcherProvider;
