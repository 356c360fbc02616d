#pragma once

namespace im {
struct MessageRecord;
}

// The backend's notice that two users became friends: a custom message that the IM service marked
// as the backend's and whose data, trimmed, is a JSON object with "biz" "varmesh.friend_accepted"
// and, when present, a text "request_id". The same data from an ordinary sender is an ordinary
// custom message.
bool isChatFriendAcceptedMessage(const im::MessageRecord& message);
