#include "features/chat/providers/active_chat_notifier.h"

const Provider<ActiveChatNotifier>
    activeChatProvider(QStringLiteral("activeChat"),
                       [](Ref&) { return std::make_unique<ActiveChatNotifier>(); },
                       {.sessionScoped = true});

std::optional<ChatTarget> ActiveChatNotifier::build(Ref&)
{
    return std::nullopt;
}

void ActiveChatNotifier::setActive(const ChatTarget& target)
{
    setState(target);
}

void ActiveChatNotifier::clearActive(const ChatTarget& target)
{
    if (state() == target) {
        setState(std::nullopt);
    }
}
