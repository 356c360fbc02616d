#pragma once

#include "im/im_result.h"
#include "localserver/im/im_rows.h"
#include "localserver/im/message_store.h"

#include <QString>

namespace localserver::im {

class ImCore;

// Who may see which messages: the two users of a one-to-one stream, and the members of a group
// from their joining up to their removal.
class MessageAccess {
public:
    explicit MessageAccess(ImCore& core);

    bool canSee(const QString& viewer, const StoredMessage& message);
    // The part of a conversation's stream the viewer may read; 91013 for an unknown peer, 91012
    // for an unknown group, 91010 for a group the viewer never belonged to. A one-to-one pair
    // without messages has no stream yet: the range is then empty (stream 0).
    ::im::ImResult<MessageStore::HistoryRange>
    range(const QString& viewer, ::im::ConversationType type, const QString& target);

private:
    ImCore& m_core;
};

} // namespace localserver::im
