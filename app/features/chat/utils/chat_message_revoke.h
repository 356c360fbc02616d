#pragma once

#include "im/message_record.h"

#include <QDateTime>

// How long after sending a user may recall a message.
inline constexpr qint64 kChatRevokeWindowSeconds = 120;

bool isChatMessageRevoked(const im::MessageRecord& message);

// Whether the user may recall the message at `nowSeconds` (seconds since the epoch): an own,
// sent, not yet recalled message with a server id, sent at most 120 s before.
bool canRevokeChatMessage(const im::MessageRecord& message,
                          qint64 nowSeconds = QDateTime::currentSecsSinceEpoch());
