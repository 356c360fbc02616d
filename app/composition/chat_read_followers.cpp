/*
 * Connects reading a chat to the conversation list: the follower clears the unread count first,
 * then starts removing the manual unread mark without waiting for it.
 */
#include "features/chat/providers/chat_read_followers.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/messages/providers/conversation_list_notifier.h"
#include "features/messages/providers/manual_unread_marks_notifier.h"

namespace {

// Nobody awaits the returned task, so a failure is caught and logged here or it would go
// unnoticed. Both parameters are taken by value because they must survive in the coroutine after
// the caller has returned.
QCoro::Task<void> runDetached(QCoro::Task<void> task, QString failureLog)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        AppLogger::e(failureLog, error);
    }
}

} // namespace

// A chat the user has read is read in the conversation list at once, whatever the IM service
// answers later.
const Provider<ChatReadFollowers>
    chatReadFollowersProvider(QStringLiteral("chatReadFollowers"), [](Ref& ref) {
        auto followers = std::make_unique<ChatReadFollowers>();
        ProviderContainer& container = ref.container();
        followers->add([&container](const QString& conversation) {
            container.read(conversationListProvider).clearUnreadCount(conversation);
            runDetached(container.read(manualUnreadMarksProvider).unmark(conversation),
                        QStringLiteral("Unmark conversation failed"));
        });
        return followers;
    });
