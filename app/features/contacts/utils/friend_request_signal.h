#pragma once

#include "features/contacts/models/friend_request_created_payload.h"
#include "im/message_record.h"

#include <QString>

#include <optional>

// The backend's friend-request signal: an IM custom message whose data is a JSON object with
// "biz" "varmesh.friend_request_created". Only the IM service can mark a message as the
// backend's, so a message without that mark is never a signal, whatever it holds. Nothing here
// throws.

// The payload of a custom message (element type 2) that the service marked as the backend's and
// whose data is the signal; nothing for any other message.
std::optional<FriendRequestCreatedPayload>
parseFriendRequestCreatedMessage(const im::MessageRecord& message);

// The payload of the data text, trimmed: nothing when it is absent, blank, not JSON, not an
// object, has another "biz" (compared exactly), or holds "request_id", "requester_public_id"
// or "requester_name" as anything but a text.
std::optional<FriendRequestCreatedPayload>
parseFriendRequestCreatedData(const std::optional<QString>& data);

bool isFriendRequestCreatedMessage(const im::MessageRecord& message);
