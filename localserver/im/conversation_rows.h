#pragma once

#include "localserver/im/im_rows.h"

#include <QString>

#include <optional>

namespace localserver::im {

class ImCore;
class RecordRenderer;

// Changes of conversation rows: each change raises the owner's conversation version and tells
// every session of the owner, inside the operation's transaction.
class ConversationRows {
public:
    ConversationRows(ImCore& core, RecordRenderer& renderer);

    // The owner's row, or a new one (not yet stored) with `created` set.
    ConversationRow ensure(const QString& owner, ::im::ConversationType type, const QString& target,
                           qint64 streamId, bool* created);
    // Stores the row (new or changed) and queues conversationsNew or conversationsChanged.
    void publish(ConversationRow& row, bool created,
                 const std::optional<StoredMessage>& lastMessage = {});
    void publishDeleted(const QString& owner, const QString& convId);

    static QString conversationId(::im::ConversationType type, const QString& target);

private:
    ImCore& m_core;
    RecordRenderer& m_renderer;
};

} // namespace localserver::im
