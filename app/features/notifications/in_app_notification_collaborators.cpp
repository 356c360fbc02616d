/*
 * Builds the callbacks and pointers through which the notification service reaches the rest of the
 * program. Callbacks that need providers capture the container by reference and read them when
 * called, so they see the state of that moment and the container must outlive them. The banner
 * presenter and the tap dispatcher are instead looked up once, while the set is built.
 */
#include "features/notifications/in_app_notification_collaborators.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "core/notifications/after_next_frame.h"
#include "core/notifications/notification_tap_dispatcher.h"
#include "core/platform/desktop_window_service.h"
#include "core/router/app_router.h"
#include "core/router/root_navigator.h"
#include "core/state/provider_container.h"
#include "features/chat/providers/active_chat_notifier.h"
#include "features/contacts/providers/friend_requests_notifier.h"
#include "features/contacts/utils/friend_request_signal.h"
#include "features/im/data/im_sdk_providers.h"
#include "features/im/providers/im_connection_notifier.h"
#include "features/messages/providers/conversation_list_notifier.h"
#include "features/notifications/notification_banner_presenter.h"
#include "features/notifications/open_notified_chat.h"

namespace {

// True only with no open chat, a live navigator context and the root path. Where the place can't
// be determined the answer is false, which lets the service show a banner rather than stay silent.
bool isOnMessagesList(ProviderContainer& container)
{
    if (container.read(activeChatProvider).state()) {
        return false;
    }
    if (!RootNavigator::instance().currentContext()) {
        AppLogger::w(QStringLiteral("[isOnMessagesList] currentContext 为 null，返回 false"));
        return false;
    }
    try {
        const QString location = container.read(appRouterProvider).location();
        // The query is cut off first, so "/?a=1" still counts as the root path while "/settings"
        // does not.
        return location.section(QLatin1Char('?'), 0, 0) == QLatin1String("/");
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("[isOnMessagesList] 获取路由失败: ") +
                     QString::fromUtf8(error.what()) + QStringLiteral("，返回 false"));
        return false;
    }
}

} // namespace

InAppNotificationCollaborators inAppNotificationCollaborators(Ref& ref)
{
    ProviderContainer& container = ref.container();
    InAppNotificationCollaborators collaborators;
    collaborators.sdk = [&container] { return &container.read(imSdkProvider); };
    collaborators.selfUserId = [&container] {
        return container.read(imConnectionProvider).state().userId();
    };
    collaborators.currentConversationId = [&container]() -> std::optional<QString> {
        if (const auto& chat = container.read(activeChatProvider).state()) {
            return chat->conversationId();
        }
        return std::nullopt;
    };
    collaborators.isOnMessagesList = [&container] { return isOnMessagesList(container); };
    // Returning true tells the service that the message is used up and must not lead to a
    // notification.
    collaborators.handleFriendRequestSignal = [&container](const im::MessageRecord& message) {
        const auto signal = parseFriendRequestCreatedMessage(message);
        if (!signal) {
            return false;
        }
        AppLogger::d(QStringLiteral("Friend request signal: requestId=%1, requesterPublicId=%2")
                         .arg(signal->requestId, signal->requesterPublicId));
        // The signal serves only as a trigger: its fields go to the log, and the requests
        // themselves are loaded afresh.
        container.read(friendRequestsProvider).loadIncomingRequests(true);
        return true;
    };
    collaborators.isWindowActive = [] { return DesktopWindowService::instance().isWindowActive(); };
    collaborators.revealWindow = [] { DesktopWindowService::instance().reveal(); };
    // Mute and mention state as the list holds it when the message arrives.
    collaborators.findConversation =
        [&container](const QString& conversationId) -> std::optional<im::ConversationRecord> {
        if (const ConversationPtr conversation =
                container.read(conversationListProvider).state().find(conversationId)) {
            // A copy of the record is handed out, so the caller's value doesn't depend on the list
            // keeping it. A chat the list lacks gives no value, which the service treats as not
            // muted.
            return *conversation;
        }
        return std::nullopt;
    };
    collaborators.openChat = [&container](const ChatTarget& target) {
        openNotifiedChat(container, target);
    };
    collaborators.afterNextFrame = afterNextFrame;
    collaborators.texts = [&container]() -> const AppLocalizations* {
        // Without a navigator context there are no texts; whoever takes this pointer must accept
        // null.
        if (!RootNavigator::instance().currentContext()) {
            return nullptr;
        }
        return &AppLocalizations::of(container.read(localeProvider).state());
    };
    collaborators.hasRootNavigator = [] {
        return RootNavigator::instance().navigator() != nullptr;
    };
    // These are plain pointers that the service doesn't own.
    collaborators.banners = &ref.read(notificationBannerPresenterProvider);
    collaborators.tapDispatcher = &ref.read(notificationTapDispatcherProvider);
    return collaborators;
}
