#pragma once

#include "features/chat/models/chat_history_search_category.h"
#include "features/conversation/models/chat_target.h"

#include <QJsonObject>
#include <QMetaType>
#include <QObject>

// The argument of a chat's history search: the chat and the category shown first.
class ChatHistorySearchArgs {
    Q_GADGET
    Q_PROPERTY(ChatTarget target MEMBER target)
    Q_PROPERTY(ChatHistorySearchCategory category MEMBER category)

public:
    ChatTarget target;
    ChatHistorySearchCategory category = ChatHistorySearchCategory::search;

    // "target" and "category" (the category's name).
    QJsonObject toJson() const;

    // A "target" that is not an object gives an empty one-to-one target; a missing, unknown or
    // non-text category gives `search`. Throws JsonDecodeError for members of the wrong type
    // inside the target.
    static ChatHistorySearchArgs fromJson(const QJsonObject& json);

    bool operator==(const ChatHistorySearchArgs& other) const = default;
};

Q_DECLARE_METATYPE(ChatHistorySearchArgs)
