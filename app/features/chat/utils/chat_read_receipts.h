#pragma once

#include "im/message_record.h"
#include "im/user_records.h"

#include <QList>

#include <functional>
#include <optional>

// The messages with every one that the receipts report as read marked `isPeerRead`; none when
// no message changed, so the caller publishes nothing. Only receipts for which `belongsToChat`
// holds count; a later receipt for the same server id replaces an earlier one. A one-to-one
// message is read when its receipt says `isPeerRead`; a group message when nobody is left unread
// and at least one member read it.
std::optional<QList<im::MessageRecord>>
applyMessageReadReceipts(const std::function<bool(const im::ReadReceipt&)>& belongsToChat,
                         bool isC2c, const QList<im::MessageRecord>& messages,
                         const QList<im::ReadReceipt>& receipts);
