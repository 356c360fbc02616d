#include "features/messages/providers/conversation_actions.h"

#include "core/logger/app_logger.h"
#include "core/logger/log_error.h"
#include "features/conversation/models/chat_target.h"
#include "features/messages/data/conversation_notification_repository.h"
#include "features/messages/data/conversation_pin_repository.h"
#include "features/messages/data/conversation_read_state_repository.h"
#include "features/messages/providers/conversation_list_notifier.h"
#include "features/messages/providers/manual_unread_marks_notifier.h"

#include <QPointer>

// Whatever makes a change fail (the service's refusal, a lost connection, a store that cannot be
// written) restores the list and answers false, so that callers only have to tell the user. The
// list and the marks live for the whole run; they are still checked after each answer, so that
// an answer arriving while the program tears down touches nothing.

QCoro::Task<bool> setConversationPinned(ConversationListNotifier& list,
                                        ConversationPinRepository& repository, bool pinned,
                                        bool previousPinned, ChatTarget target)
{
    QPointer listAlive(&list);
    const QString conversationId = target.conversationId();
    list.patchPinned(conversationId, pinned);
    std::optional<LogError> refused;
    try {
        co_await repository.setPinned(pinned, target);
    } catch (const std::exception& error) {
        refused = LogError(error);
    }
    if (!refused) {
        co_return true;
    }
    AppLogger::w(QStringLiteral("Set pin chat failed"), *refused);
    if (listAlive) {
        listAlive->patchPinned(conversationId, previousPinned);
    }
    co_return false;
}

QCoro::Task<bool> setConversationMuted(ConversationListNotifier& list, bool muted,
                                       ConversationNotificationRepository& repository,
                                       bool previousMuted, ChatTarget target)
{
    QPointer listAlive(&list);
    const QString conversationId = target.conversationId();
    list.patchRecvOpt(conversationId, muted);
    std::optional<LogError> refused;
    try {
        co_await repository.setMuted(muted, target);
    } catch (const std::exception& error) {
        refused = LogError(error);
    }
    if (!refused) {
        co_return true;
    }
    AppLogger::w(QStringLiteral("Set mute notifications failed"), *refused);
    if (listAlive) {
        listAlive->patchRecvOpt(conversationId, previousMuted);
    }
    co_return false;
}

QCoro::Task<bool> setConversationUnreadMarked(ConversationListNotifier& list,
                                              ManualUnreadMarksNotifier& marks, ChatTarget target)
{
    QPointer listAlive(&list);
    const QString conversationId = target.conversationId();
    std::optional<LogError> failed;
    try {
        co_await marks.mark(conversationId);
    } catch (const std::exception& error) {
        failed = LogError(error);
    }
    if (failed) {
        AppLogger::w(QStringLiteral("Mark conversation unread failed"), *failed);
        co_return false;
    }
    if (listAlive) {
        listAlive->patchUnreadCount(conversationId, 1);
    }
    co_return true;
}

QCoro::Task<bool> setConversationReadMarked(ConversationListNotifier& list,
                                            ManualUnreadMarksNotifier& marks, bool wasMarkedUnread,
                                            int previousUnreadCount,
                                            ConversationReadStateRepository& repository,
                                            ChatTarget target)
{
    QPointer listAlive(&list);
    QPointer marksAlive(&marks);
    const QString conversationId = target.conversationId();
    std::optional<LogError> refused;
    try {
        co_await marks.unmark(conversationId);
        if (!listAlive) {
            co_return false;
        }
        list.patchUnreadCount(conversationId, 0);
        co_await repository.markRead(target);
    } catch (const std::exception& error) {
        refused = LogError(error);
    }
    if (!refused) {
        co_return true;
    }
    AppLogger::w(QStringLiteral("Mark conversation read failed"), *refused);
    if (wasMarkedUnread && marksAlive) {
        try {
            co_await marksAlive->mark(conversationId);
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("Restoring the unread mark failed"), error);
        }
    }
    if (listAlive) {
        listAlive->patchUnreadCount(conversationId, previousUnreadCount);
    }
    co_return false;
}
