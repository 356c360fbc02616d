#pragma once

#include <QString>

#include <optional>

// The message a reply quotes, carried in the reply's cloud data under "tolvane_reply".
struct ChatReply {
    static constexpr qsizetype maxSenderNameCodePoints = 80;
    static constexpr qsizetype maxPreviewCodePoints = 240;

    QString messageId;
    QString conversationId;
    QString senderName;
    QString preview;

    // A reply to the message `messageId` of the chat `conversationId` (the chat reference), with
    // the sender's name and the preview cut to their longest lengths in code points.
    static ChatReply quoting(const QString& messageId, const QString& conversationId,
                             const QString& senderName, const QString& preview);

    // The JSON text of an object that holds only "tolvane_reply".
    QString encode() const;

    // The reply in cloud data; none for anything else (absent, not JSON, another version, an
    // empty message id, members of the wrong type).
    static std::optional<ChatReply> decode(const std::optional<QString>& cloudCustomData);

    friend bool operator==(const ChatReply&, const ChatReply&) = default;
};
