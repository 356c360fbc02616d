#pragma once

#include "features/favorites/models/favorite_item.h"
#include "im/message_record.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// Forward each item by itself, or all of them as one merged chat-history message.
enum class ChatForwardMode { oneByOne, merged };

// What the forward target page sends: chat messages (ascending by time) or favourites, to one
// target or to several. It has no JSON form: it travels only in memory with the navigation call.
struct ChatForwardArgs {
    ChatForwardMode mode = ChatForwardMode::oneByOne;
    QList<im::MessageRecord> messages;
    QList<FavoriteItem> favorites;
    bool allowMultiTarget = false;
    // The preview lines of a merged forward; empty one by one.
    QStringList mergedAbstracts;
    // The title of the chat the messages come from; empty for favourites.
    QString title;
    std::optional<QString> sourceConversationId;
};

Q_DECLARE_METATYPE(ChatForwardArgs)
// The merged-history page's route argument is the merged-forward message itself.
Q_DECLARE_METATYPE(im::MessageRecord)
