#pragma once

#include "localserver/im/im_rows.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace localserver::im {

class ImCore;
class RecordRenderer;

// Changes of conversation rows: each change is stored at once and raises the owner's conversation
// version. The owner's event for a row takes its place at the row's first change in the
// transaction (before the message that caused it) and carries the row as it stands when the
// transaction commits, so a batch of requests that touches one row many times (a busy group)
// stores and renders one event for it instead of one per change.
class ConversationRows {
public:
    ConversationRows(ImCore& core, RecordRenderer& renderer);

    // The owner's row, or a new one (not yet stored) with `created` set.
    ConversationRow ensure(const QString& owner, ::im::ConversationType type, const QString& target,
                           qint64 streamId, bool* created);
    // Stores the row (new or changed); conversationsNew or conversationsChanged follows before
    // the transaction commits.
    void publish(ConversationRow& row, bool created,
                 const std::optional<StoredMessage>& lastMessage = {});
    void publishDeleted(const QString& owner, const QString& convId);

    static QString conversationId(::im::ConversationType type, const QString& target);

private:
    using Key = std::pair<QString, QString>;
    struct Unsent {
        std::optional<StoredMessage> lastMessage;
        // The events reserved for the row: the first change's, and one more after each
        // rollback that may have taken the earlier one along.
        QList<quint64> tickets;
        quint64 rollbackSerial = 0;
        bool reserved = false;
    };

    void sendUnsent();

    ImCore& m_core;
    RecordRenderer& m_renderer;
    // Changed rows not yet announced, by (owner, conversation), in the order of their first
    // change.
    QList<Key> m_unsentOrder;
    QHash<Key, Unsent> m_unsent;
    // The transaction they belong to; a set left by a rolled-back transaction is dropped.
    quint64 m_unsentSerial = 0;
};

} // namespace localserver::im
