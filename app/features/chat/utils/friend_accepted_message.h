#pragma once

namespace im {
struct MessageRecord;
}

// The backend's notice that two users became friends: a custom message whose data, trimmed, is a
// JSON object with "biz" "varmesh.friend_accepted" and, when present, a text "request_id".
bool isChatFriendAcceptedMessage(const im::MessageRecord& message);
