#pragma once

#include <QString>

#include <optional>

// The message a text replies to, carried in the text's cloud data under "tolvane_reply" so that
// every client can show the quote.
struct ChatReply {
    QString messageId;
    QString conversationId;
    QString senderName;
    QString preview;

    // The JSON text of an object holding only the reply.
    QString encode() const;
    // None for cloud data that is absent, not a JSON object, or without a well-formed reply.
    static std::optional<ChatReply> decode(const std::optional<QString>& cloudData);

    friend bool operator==(const ChatReply&, const ChatReply&) = default;
};
