#pragma once

#include <QStringView>

#include <optional>

namespace im {
struct MessageRecord;
}

// Marks the backend's notice that two users became friends; it carries nothing else.
struct ChatFriendAcceptedPayload {
    friend bool operator==(const ChatFriendAcceptedPayload&,
                           const ChatFriendAcceptedPayload&) = default;
};

// Custom data that, trimmed, is a JSON object with "biz" "varmesh.friend_accepted" and, when
// present, a text "request_id".
std::optional<ChatFriendAcceptedPayload> parseChatFriendAcceptedData(QStringView data);

// The notice as a custom message that the IM service marked as the backend's. The same data
// from an ordinary sender is an ordinary custom message.
std::optional<ChatFriendAcceptedPayload>
parseChatFriendAcceptedMessage(const im::MessageRecord& message);
bool isChatFriendAcceptedMessage(const im::MessageRecord& message);
