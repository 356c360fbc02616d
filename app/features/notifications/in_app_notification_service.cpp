/*
 * Decides whether an incoming message stays silent, shows a banner inside the window or becomes a
 * system notification, and opens the chat when either is tapped. initialize sets up taps and
 * permission first and registers with the SDK last; dispose takes the registration back. Each
 * message goes through handleNewMessage, which filters it, asks decide for the outcome and starts
 * the matching display. A system notification carries the conversation id as its payload, and
 * onNotificationTapped turns that back into a chat target.
 */
#include "features/notifications/in_app_notification_service.h"

#include "core/logger/app_logger.h"
#include "core/notifications/notification_ids.h"
#include "core/notifications/notification_tap_dispatcher.h"
#include "core/platform/local_notifications.h"
#include "features/notifications/in_app_notification_collaborators.h"
#include "features/notifications/message_notification_text.h"
#include "features/notifications/notification_banner_presenter.h"
#include "im/im_sdk.h"

#include <QMetaEnum>

#include <algorithm>

const Provider<InAppNotificationService>
    inAppNotificationServiceProvider(QStringLiteral("inAppNotificationService"), [](Ref& ref) {
        // Creating the service does not make it listen; messages arrive only after initialize has
        // run.
        return std::make_unique<InAppNotificationService>(inAppNotificationCollaborators(ref));
    });

namespace {

const QStringList kChatPayloadPrefixes{QString::fromLatin1(im::kC2cPrefix),
                                       QString::fromLatin1(im::kGroupPrefix)};

// Keeps "not known" apart from "no": the log shows null when there was no facility to ask.
QString boolText(std::optional<bool> value)
{
    if (!value) {
        return QStringLiteral("null");
    }
    return *value ? QStringLiteral("true") : QStringLiteral("false");
}

QString decisionName(InAppNotificationService::Decision decision)
{
    return QString::fromLatin1(QMetaEnum::fromType<InAppNotificationService::Decision>().valueToKey(
        static_cast<int>(decision)));
}

} // namespace

InAppNotificationService::InAppNotificationService(InAppNotificationCollaborators collaborators,
                                                   QObject* parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
{}

InAppNotificationService::~InAppNotificationService()
{
    dispose();
}

// Returns at once while another call is running or after the listener is registered. If set-up
// throws or there is no SDK, neither flag stays set, so a later call can try again.
QCoro::Task<void> InAppNotificationService::initialize()
{
    if (m_listeningSdk || m_initializing) {
        co_return;
    }
    // Set before the first await, so a second call made while this one is suspended can't register
    // the listener twice.
    m_initializing = true;
    // The service may be destroyed while the coroutine is suspended. This pointer then turns null,
    // so it has to be checked after an await before any member is touched.
    const QPointer<InAppNotificationService> self(this);
    try {
        co_await initializeLocalNotifications();
    } catch (...) {
        if (self) {
            m_initializing = false;
        }
        throw;
    }
    if (!self) {
        co_return;
    }
    m_initializing = false;

    // The SDK is asked for only after the local notifications are set up, so m_facility already
    // has its value when the first message arrives.
    im::ImSdk* sdk = m_collaborators.sdk ? m_collaborators.sdk() : nullptr;
    if (!sdk) {
        AppLogger::w(QStringLiteral("In-app notification listener not registered: no IM SDK"));
        co_return;
    }
    sdk->messageManager().addMessageListener(this);
    // Kept so that dispose unregisters from the very SDK that was used here.
    m_listeningSdk = sdk;
    AppLogger::i(QStringLiteral("In-app notification listener registered"));
}

QCoro::Task<void> InAppNotificationService::initializeLocalNotifications()
{
    const QPointer<InAppNotificationService> self(this);
    NotificationTapDispatcher* dispatcher = m_collaborators.tapDispatcher;
    if (dispatcher) {
        // Named before the await: GCC 12 destroys the captures of a lambda written inside a
        // co_await expression twice.
        const NotificationTapDispatcher::TapHandler onTap = [this](const QString& payload) {
            onNotificationTapped(payload);
        };
        co_await dispatcher->initialize(kChatPayloadPrefixes, this, onTap);
        if (!self) {
            co_return;
        }
        // Taken only once the dispatcher is initialized. Without a dispatcher m_facility stays
        // empty, and showLocalNotification then logs a warning and shows nothing.
        m_facility = dispatcher->facility();
    }

    std::optional<bool> granted;
    std::optional<NotificationPermission> permission;
    if (m_facility) {
        // The facility can disappear during the permission request independently of the service,
        // so both are checked before the second call on it.
        const QPointer<LocalNotifications> facility = m_facility;
        granted = co_await facility->requestPermission();
        if (!self || !facility) {
            co_return;
        }
        permission = co_await facility->checkPermission();
        if (!self) {
            co_return;
        }
    }
    AppLogger::i(
        QStringLiteral("[Notification] macOS 通知权限: granted=%1, isEnabled=%2, "
                       "alert=%3, sound=%4")
            .arg(boolText(granted),
                 boolText(permission ? std::optional(permission->enabled) : std::nullopt),
                 boolText(permission ? std::optional(permission->alertEnabled) : std::nullopt),
                 boolText(permission ? std::optional(permission->soundEnabled) : std::nullopt)));
    // A refused permission is only logged. Set-up goes on, since banners inside the window don't
    // depend on it.
    if (permission && !permission->enabled) {
        AppLogger::w(QStringLiteral(
            "[Notification] macOS 系统通知未授权，通知将被系统静默丢弃。请到 系统设置 → 通知 → "
            "varmesh 打开允许通知；若列表中找不到或开关无效，退出 App 后执行 tccutil reset All "
            "com.mbr.varmesh 再重新启动"));
    }
    AppLogger::i(QStringLiteral("Local notifications initialized"));
}

// The destructor calls this too, so the SDK isn't left with a pointer to a destroyed listener. A
// repeated call finds the pointer cleared and does nothing.
void InAppNotificationService::dispose()
{
    if (m_listeningSdk) {
        m_listeningSdk->messageManager().removeMessageListener(this);
        m_listeningSdk = nullptr;
    }
}

void InAppNotificationService::onNewMessage(const im::MessageRecord& message)
{
    handleNewMessage(message);
}

bool InAppNotificationService::mentionsViewer(const im::MessageRecord& message) const
{
    // A mention of everyone counts even when the user's id is not known.
    if (message.groupAtUserList.contains(QString::fromLatin1(im::kMentionAll))) {
        return true;
    }
    const QString self = m_collaborators.selfUserId();
    // The empty id is ruled out first, so an empty entry in the list can't pass for a mention of
    // the user.
    return !self.isEmpty() && message.groupAtUserList.contains(self);
}

bool InAppNotificationService::rowHoldsMention(const im::ConversationRecord& conversation)
{
    return std::any_of(conversation.groupAtInfoList.cbegin(), conversation.groupAtInfoList.cend(),
                       [](const im::GroupAtInfo& info) {
                           return info.atType == im::GroupAtType::AtMe ||
                                  info.atType == im::GroupAtType::AtAll ||
                                  info.atType == im::GroupAtType::AtAllAndMe;
                       });
}

// Muting is tested before the window state, so a muted chat stays silent in the background too. A
// muted group with a mention goes on to the window tests: with the window inactive it ends as
// SystemNotification, with another chat in front as Banner.
InAppNotificationService::Decision
InAppNotificationService::decide(const im::MessageRecord& message,
                                 const QString& conversationId) const
{
    // A conversation the list doesn't hold has no mute setting to read and is treated as not
    // muted.
    if (const auto conversation = m_collaborators.findConversation(conversationId);
        conversation && conversation->recvOpt != 0) {
        if (message.groupID.isEmpty()) {
            return Decision::MutedChat;
        }
        // The row's unread mention records speak for the group until the user reads them; the
        // message's own mention counts too, since the row may reach the list after it.
        if (!rowHoldsMention(*conversation) && !mentionsViewer(message)) {
            return Decision::MutedGroupNotMentioned;
        }
    }
    const bool windowActive = m_collaborators.isWindowActive();
    // With no open chat the left side is an empty optional, which never equals an id.
    if (windowActive && m_collaborators.currentConversationId() == conversationId) {
        return Decision::ChatInFront;
    }
    if (windowActive && m_collaborators.isOnMessagesList()) {
        return Decision::ListInFront;
    }
    if (!windowActive) {
        return Decision::SystemNotification;
    }
    return Decision::Banner;
}

// The returned decision says what was chosen, not what appeared: the display may still be dropped
// for lack of a facility, navigator or overlay.
InAppNotificationService::Decision
InAppNotificationService::handleNewMessage(const im::MessageRecord& message)
{
    // This hook is optional, and it sees each message before any filter, the user's own included.
    if (m_collaborators.noteFriendAccepted) {
        m_collaborators.noteFriendAccepted(message);
    }
    // Comes before the own-message test, so a signal reloads the requests whoever is marked as its
    // sender.
    if (m_collaborators.handleFriendRequestSignal(message)) {
        AppLogger::d(QStringLiteral("Friend request signal: reloading friend requests silently"));
        return Decision::FriendRequestSignal;
    }
    if (message.isSelf) {
        AppLogger::d(QStringLiteral("No notification: own message"));
        return Decision::OwnMessage;
    }
    const std::optional<QString> conversationId =
        message_notification_text::conversationId(message);
    if (!conversationId) {
        AppLogger::d(QStringLiteral("No notification: no conversation id"));
        return Decision::NoConversation;
    }

    const Decision decision = decide(message, *conversationId);
    switch (decision) {
    case Decision::SystemNotification:
    case Decision::Banner:
        break;
    default:
        AppLogger::d(QStringLiteral("No notification for %1: %2")
                         .arg(*conversationId, decisionName(decision)));
        return decision;
    }

    const QString senderName = message_notification_text::senderName(message);
    const QString preview = message_notification_text::preview(message, m_collaborators.texts());
    if (decision == Decision::SystemNotification) {
        AppLogger::i(QStringLiteral("Window inactive: system notification for ") + *conversationId);
        // Not awaited: the task runs on by itself and the decision is returned without waiting for
        // the system.
        showLocalNotification(preview, *conversationId, senderName);
    } else {
        AppLogger::i(QStringLiteral("Window active: banner for ") + *conversationId);
        showBanner(preview, *message_notification_text::chatTarget(message), senderName);
    }
    return decision;
}

// The strings are taken by value because the coroutine outlives the caller's variables once it
// suspends.
QCoro::Task<void> InAppNotificationService::showLocalNotification(QString preview,
                                                                  QString conversationId,
                                                                  QString senderName)
{
    const QPointer<LocalNotifications> facility = m_facility;
    if (!facility) {
        AppLogger::w(QStringLiteral("⚠️ [Notification] 本地通知未初始化"));
        co_return;
    }
    LocalNotification notification;
    notification.id = m_nextNotificationId;
    // Moved on before the await, so two messages shown at nearly the same time don't share an id.
    m_nextNotificationId = notification_ids::nextChatId(m_nextNotificationId);
    notification.title = senderName;
    notification.body = preview;
    // onNotificationTapped gets this id back and splits it into the kind and id of the chat.
    notification.payload = conversationId;
    notification.threadIdentifier = conversationId;
    notification.playSound = true;
    // Through the dispatcher, which withdraws it when the session ends.
    NotificationTapDispatcher* dispatcher = m_collaborators.tapDispatcher;
    try {
        QCoro::Task<void> shown =
            dispatcher ? dispatcher->show(notification) : facility->show(notification);
        co_await std::move(shown);
        AppLogger::i(QStringLiteral("✅ [Notification] 本地通知已显示: title=%1, body=%2")
                         .arg(senderName, message_notification_text::logPreview(preview)));
    } catch (const std::exception& error) {
        // Nobody awaits this task in handleNewMessage, so a failure has to be logged here or it
        // would go unnoticed.
        AppLogger::w(QStringLiteral("❌ [Notification] 显示本地通知失败"), error,
                     LogStackTrace::current());
    }
}

void InAppNotificationService::showBanner(const QString& preview, const ChatTarget& target,
                                          const QString& senderName)
{
    if (!m_collaborators.hasRootNavigator()) {
        AppLogger::w(QStringLiteral("    ⚠️ 无法显示横幅: navigatorState 为 null"));
        return;
    }
    NotificationBannerPresenter* banners = m_collaborators.banners;
    if (!banners || !banners->overlay()) {
        AppLogger::w(QStringLiteral("    ⚠️ 无法显示横幅: overlay 为 null"));
        return;
    }
    AppLogger::i(QStringLiteral("    ✅ 显示应用内横幅: %1 - %2").arg(senderName, preview));
    // The callback is copied so that the banner's tap handler doesn't hold the service, which may
    // be gone before the banner is tapped.
    const auto openChat = m_collaborators.openChat;
    banners->show(senderName, preview, [openChat, target] { openChat(target); });
}

// Splits the payload at its first underscore: "group_42" gives the kind "group" and the id "42",
// and "c2c_a_b" gives the id "a_b". An empty payload is ignored altogether.
void InAppNotificationService::onNotificationTapped(const QString& payload)
{
    if (payload.isEmpty()) {
        return;
    }
    AppLogger::i(QStringLiteral("Local notification tapped: payload=") + payload);
    // Done before the payload is parsed, so a tap brings the window forward even when no chat can
    // be opened from it.
    m_collaborators.revealWindow();

    const qsizetype separator = payload.indexOf(QLatin1Char('_'));
    if (separator < 0) {
        return;
    }
    const QString kind = payload.left(separator);
    ChatTarget target;
    target.id = payload.mid(separator + 1);
    if (kind == QLatin1String("c2c")) {
        target.kind = ChatKind::c2c;
    } else if (kind == QLatin1String("group")) {
        // The payload says only that it is a group, so each group is opened with this kind.
        target.kind = ChatKind::workGroup;
    } else {
        return;
    }
    const auto openChat = m_collaborators.openChat;
    // Opening waits for the frame after the window is revealed. The lambda holds copies, so it
    // needs neither the service nor this call's variables.
    m_collaborators.afterNextFrame([openChat, target] { openChat(target); });
}
