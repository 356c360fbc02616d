#pragma once

#include "features/chat/models/group_message_pin_sync_message.h"
#include "features/chat/models/pinned_message.h"
#include "im/message_record.h"

#include <QList>

#include <functional>
#include <optional>

// How pin syncs change a chat's pin. Pins are ordered by the server time of their sync: a sync
// older than the newest one applied so far (pin or unpin) changes nothing, so an unpin is not
// undone by an older pin found further up the history.

struct PinSyncOutcome {
    bool applied = false;
    // The pin after the sync; none when the sync unpinned.
    std::optional<PinnedMessage> pin;
};

// The pin a sync names, with the sender and content filled from its preview when missing and
// the placeholder sender replaced by the pinned message's sender when that message is in `page`
// or `messages`. Its time is 0.
PinnedMessage resolvePinnedMessageFromSync(const GroupMessagePinSyncMessage& sync,
                                           const QList<im::MessageRecord>& page,
                                           const QList<im::MessageRecord>& messages);

// A sync at `time` laid over a chat whose newest applied sync was at `latestSyncTime`. A pin
// without message id, sender name or content is not applied.
PinSyncOutcome applyPinSyncAt(std::optional<qint64> latestSyncTime,
                              const GroupMessagePinSyncMessage& sync, qint64 time,
                              const QList<im::MessageRecord>& page,
                              const QList<im::MessageRecord>& messages);

struct TimedPinSync {
    GroupMessagePinSyncMessage sync;
    qint64 time = 0;
};

// The newest sync of a history page that concerns the chat and is not older than `notBefore`;
// of syncs of the same time the last in page order.
std::optional<TimedPinSync>
newestPinSyncInPage(const QList<im::MessageRecord>& page, qint64 notBefore,
                    const std::function<bool(const QString& syncConversationId)>& concernsChat);
