#pragma once

#include "core/platform/local_notifications.h"
#include "core/state/provider.h"
#include "features/conversation/models/chat_target.h"
#include "im/conversation_record.h"
#include "im/listeners.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AppLocalizations;
class NotificationBannerPresenter;
class NotificationTapDispatcher;

namespace im {
class ImSdk;
}

// What the notification service asks of the rest of the program, each supplied by the handle's
// factory (in_app_notification_collaborators.cpp) and replaced by tests.
struct InAppNotificationCollaborators {
    // The IM SDK whose messages are announced; null while the program has none.
    std::function<im::ImSdk*()> sdk;
    // The signed-in user's IM user id; empty while nobody is connected.
    std::function<QString()> selfUserId;
    // The conversation id of the chat open in front, or none.
    std::function<std::optional<QString>()> currentConversationId;
    // No chat is open and the router shows "/".
    std::function<bool()> isOnMessagesList;
    // Hands the backend's friend-request signal to the friend-request list (a silent reload);
    // false when the message is not that signal.
    std::function<bool(const im::MessageRecord&)> handleFriendRequestSignal;
    // Sees every incoming message first: the backend's friend-accepted notice reloads the friend
    // list, so the new friend shows at once. The notice is announced like any message.
    std::function<void(const im::MessageRecord&)> noteFriendAccepted;
    std::function<bool()> isWindowActive;
    std::function<void()> revealWindow;
    // The conversation list's row with that id, or none.
    std::function<std::optional<im::ConversationRecord>(const QString&)> findConversation;
    std::function<void(const ChatTarget&)> openChat;
    // Runs the action once the window has drawn its next frame.
    std::function<void(std::function<void()>)> afterNextFrame;
    // The texts of the interface language; null when no view is there to read it from.
    std::function<const AppLocalizations*()> texts;
    // A root navigator is there to show banners over.
    std::function<bool()> hasRootNavigator;
    NotificationBannerPresenter* banners = nullptr;
    NotificationTapDispatcher* tapDispatcher = nullptr;
};

// Tells the user about incoming IM messages: silent, an in-window banner while the window is in
// front, or a system notification while it is not. Tapping either opens the conversation. It
// also turns the backend's friend-request signal into a silent reload of the friend requests.
// One instance for the run; its message listener is registered once and survives sign-out.
class InAppNotificationService final : public QObject, public im::MessageListener {
    Q_OBJECT

public:
    // What an incoming message leads to, in the order the rules are tried.
    enum class Decision {
        FriendRequestSignal,
        OwnMessage,
        NoConversation,
        MutedChat,
        MutedGroupNotMentioned,
        ChatInFront,
        ListInFront,
        SystemNotification,
        Banner,
    };
    Q_ENUM(Decision)

    explicit InAppNotificationService(InAppNotificationCollaborators collaborators,
                                      QObject* parent = nullptr);
    ~InAppNotificationService() override;

    // Prepares the system notifications and registers the message listener with the SDK. Does
    // nothing once the listener is registered.
    QCoro::Task<void> initialize();
    // Removes the message listener from the SDK.
    void dispose();
    bool listening() const { return m_listeningSdk != nullptr; }

    // Decides about `message` and shows what the decision asks for.
    Decision handleNewMessage(const im::MessageRecord& message);
    // The tap on a system notification with `payload`: reveals the window and opens the chat.
    void onNotificationTapped(const QString& payload);

    // The id the next system notification gets; 0 at the start of the run.
    int nextNotificationId() const { return m_nextNotificationId; }

    void onNewMessage(const im::MessageRecord& message) override;

private:
    Decision decide(const im::MessageRecord& message, const QString& conversationId) const;
    bool mentionsViewer(const im::MessageRecord& message) const;
    // A mention of the user or of everyone that the user has not read yet.
    static bool rowHoldsMention(const im::ConversationRecord& conversation);
    QCoro::Task<void> initializeLocalNotifications();
    QCoro::Task<void> showLocalNotification(QString preview, QString conversationId,
                                            QString senderName);
    void showBanner(const QString& preview, const ChatTarget& target, const QString& senderName);

    InAppNotificationCollaborators m_collaborators;
    im::ImSdk* m_listeningSdk = nullptr;
    bool m_initializing = false;
    QPointer<LocalNotifications> m_facility;
    int m_nextNotificationId = 0;
};

extern const Provider<InAppNotificationService> inAppNotificationServiceProvider;
