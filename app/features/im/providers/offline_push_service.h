#pragma once

#include "core/state/provider.h"
#include "features/conversation/models/chat_target.h"
#include "push/push_listener.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class ProviderContainer;
namespace push {
class PushService;
}

// Registers the device with the IM provider's push module and opens the chat that a tapped push
// names. Both flags start false each run: registered (the push module accepted the registration)
// and listener added (the click listener was handed over, once per run). A refused registration
// is logged and tried again whenever a caller asks.
class OfflinePushService final : public QObject, private push::PushListener {
    Q_OBJECT

public:
    OfflinePushService(push::PushService& push, ProviderContainer& container);
    ~OfflinePushService() override;

    bool isRegistered() const { return m_registered; }
    bool isListenerAdded() const { return m_listenerAdded; }

    // The push module takes the application id from the IM login by itself; the three values
    // are only logged.
    QCoro::Task<void> registerPush(int apnsCertificateId, QString appKey, qint64 sdkAppId);
    QCoro::Task<void> unregisterPush();
    void addPushListener();

    // The chat a push extension names: the IM service's "groupID" or "userID", else the chat
    // target JSON; none for anything unreadable.
    static std::optional<ChatTarget> parseChatTargetFromExt(const QString& ext);

private:
    void onNotificationClicked(const QString& ext) override;
    void openChat(const ChatTarget& target);

    push::PushService& m_push;
    ProviderContainer& m_container;
    bool m_registered = false;
    bool m_listenerAdded = false;
};

extern const Provider<OfflinePushService> offlinePushServiceProvider;
