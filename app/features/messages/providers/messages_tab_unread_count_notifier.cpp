#include "features/messages/providers/messages_tab_unread_count_notifier.h"

#include "core/state/provider_container.h"
#include "features/im/providers/im_connection_notifier.h"
#include "features/messages/providers/conversation_list_notifier.h"

#include <algorithm>
#include <limits>

const Provider<MessagesTabUnreadCountNotifier> messagesTabUnreadCountProvider(
    QStringLiteral("messagesTabUnreadCount"),
    [](Ref&) { return std::make_unique<MessagesTabUnreadCountNotifier>(); },
    {.sessionScoped = true});

int MessagesTabUnreadCountNotifier::build(Ref& ref)
{
    return compute(ref);
}

int MessagesTabUnreadCountNotifier::compute(Ref& ref) const
{
    const ImConnectionState& connection = ref.watch(imConnectionProvider).state();
    const ConversationListState& list = ref.watch(conversationListProvider).state();
    if (connection.status() != ImConnectionStatus::connected ||
        list.status != ConversationListStatus::ready) {
        return 0;
    }
    qint64 total = 0;
    for (const ConversationPtr& conversation : list.conversations) {
        if (conversation->recvOpt == 0) {
            total += std::max(conversation->unreadCount, 0);
        }
    }
    return static_cast<int>(std::min<qint64>(total, std::numeric_limits<int>::max()));
}
