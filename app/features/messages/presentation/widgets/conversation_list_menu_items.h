#pragma once

#include "features/messages/presentation/widgets/conversation_list_action.h"

#include <QList>
#include <QString>

// One entry of the conversation action menu: its action, the key of its text and its icon.
struct ConversationListMenuItem {
    ConversationListAction action;
    QString textKey;
    QString icon;

    friend bool operator==(const ConversationListMenuItem&,
                           const ConversationListMenuItem&) = default;
};

// The three entries for a conversation in this state: pin or unpin, mute or unmute, mark read
// or unread.
QList<ConversationListMenuItem> conversationListMenuItems(bool hasUnread, bool muted, bool pinned);
