#pragma once

#include <QObject>

namespace conversation_list_action {
Q_NAMESPACE

// What the conversation tile's action menu offers.
enum class ConversationListAction { pin, unpin, mute, unmute, markRead, markUnread };
Q_ENUM_NS(ConversationListAction)

} // namespace conversation_list_action

using conversation_list_action::ConversationListAction;
