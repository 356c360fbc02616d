#include "features/messages/presentation/widgets/conversation_list_action_runner.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/conversation/models/chat_target.h"
#include "features/messages/data/conversation_notification_repository.h"
#include "features/messages/data/conversation_pin_repository.h"
#include "features/messages/data/conversation_read_state_repository.h"
#include "features/messages/providers/conversation_actions.h"
#include "features/messages/providers/conversation_list_notifier.h"
#include "features/messages/providers/manual_unread_marks_notifier.h"

#include <exception>

namespace {

QCoro::Task<bool> start(ProviderContainer& container, ConversationListAction action,
                        const im::ConversationRecord& conversation, const ChatTarget& target)
{
    ConversationListNotifier& list = container.read(conversationListProvider);
    ManualUnreadMarksNotifier& marks = container.read(manualUnreadMarksProvider);
    const bool pinned = conversation.isPinned;
    const bool muted = conversation.recvOpt != 0;
    switch (action) {
    case ConversationListAction::pin:
    case ConversationListAction::unpin:
        return setConversationPinned(list, container.read(conversationPinRepositoryProvider),
                                     action == ConversationListAction::pin, pinned, target);
    case ConversationListAction::mute:
    case ConversationListAction::unmute:
        return setConversationMuted(list, action == ConversationListAction::mute,
                                    container.read(conversationNotificationRepositoryProvider),
                                    muted, target);
    case ConversationListAction::markRead:
        return setConversationReadMarked(
            list, marks, marks.state().contains(conversation.conversationID),
            std::max(conversation.unreadCount, 0),
            container.read(conversationReadStateRepositoryProvider), target);
    case ConversationListAction::markUnread:
        break;
    }
    return setConversationUnreadMarked(list, marks, target);
}

} // namespace

QCoro::Task<bool> runConversationListAction(ProviderContainer& container,
                                            ConversationListAction action,
                                            ConversationPtr conversation, ChatTarget target)
{
    if (!conversation) {
        co_return false;
    }
    try {
        QCoro::Task<bool> running = start(container, action, *conversation, target);
        co_return co_await std::move(running);
    } catch (const std::exception& error) {
        AppLogger::w(
            QStringLiteral("Conversation action failed: %1").arg(QString::fromUtf8(error.what())));
        co_return false;
    }
}
