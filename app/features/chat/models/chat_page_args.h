#pragma once

#include "features/conversation/models/chat_target.h"

#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// The argument of the chat page: the chat and, optionally, a message to scroll to and highlight.
class ChatPageArgs {
    Q_GADGET
    Q_PROPERTY(ChatTarget target MEMBER target)
    Q_PROPERTY(QString locateMessageId READ locateMessageIdOrEmpty)

public:
    ChatTarget target;
    std::optional<QString> locateMessageId;

    QString locateMessageIdOrEmpty() const { return locateMessageId.value_or(QString()); }

    // "type" "chatPageArgs", "target", and "locateMessageId" only when present and not empty.
    QJsonObject toJson() const;

    // A "target" that is not an object gives an empty one-to-one target; "locateMessageId" is
    // trimmed and an empty one counts as none. Throws JsonDecodeError for members of the wrong
    // type inside the target, or a "locateMessageId" that is not a text.
    static ChatPageArgs fromJson(const QJsonObject& json);

    bool operator==(const ChatPageArgs& other) const = default;
};

Q_DECLARE_METATYPE(ChatPageArgs)
