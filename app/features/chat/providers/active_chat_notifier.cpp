/*
 * Keeps a list of open chats, duplicates included, and publishes its last entry as the state, or
 * none when it is empty.
 */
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
    m_open.append(target);
    setState(target);
}

void ActiveChatNotifier::clearActive(const ChatTarget& target)
{
    // Searching from the end matters for duplicates: closing A in [A, B, A] leaves [A, B], with B
    // in front.
    const qsizetype last = m_open.lastIndexOf(target);
    if (last < 0) {
        return;
    }
    m_open.removeAt(last);
    setState(m_open.isEmpty() ? std::nullopt : std::optional(m_open.last()));
}
