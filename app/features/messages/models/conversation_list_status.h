#pragma once

#include <QObject>

namespace conversation_list_status {
Q_NAMESPACE

// Where the conversation list stands.
enum class ConversationListStatus { initial, loading, ready, error };
Q_ENUM_NS(ConversationListStatus)

} // namespace conversation_list_status

using conversation_list_status::ConversationListStatus;
