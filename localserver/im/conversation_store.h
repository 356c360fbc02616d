#pragma once

#include "im/conversation_cursor.h"
#include "localserver/im/im_rows.h"
#include "localserver/im/transaction_cache.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace localserver::im {

class ImSql;

// Each user's conversation rows and receive options.
class ConversationStore {
public:
    explicit ConversationStore(ImSql& sql);

    std::optional<ConversationRow> row(const QString& owner, const QString& convId);
    void insert(const ConversationRow& row);
    // Writes every changing field of the row back.
    void update(const ConversationRow& row);
    bool remove(const QString& owner, const QString& convId);
    // Pinned first, then by active time, newest first, then by id: at most `count` rows after
    // the cursor (from the top without one).
    QList<ConversationRow> page(const QString& owner,
                                const std::optional<::im::ConversationCursor>& after, int count);
    // Rows changed after `version`, in the order of their changes, at most `limit`.
    QList<ConversationRow> changedSince(const QString& owner, qint64 version, int limit);
    // The rows of every owner of one target, e.g. all one-to-one rows with a user.
    QList<ConversationRow> rowsWithTarget(::im::ConversationType type, const QString& target);

    int receiveOption(const QString& owner, ::im::ConversationType type, const QString& target);
    void setReceiveOption(const QString& owner, ::im::ConversationType type, const QString& target,
                          int option);

private:
    using RowKey = std::pair<QString, QString>;
    // Rows are kept once read or written inside a transaction: sending a message reads each
    // member's row, writes it, and reads it again for the event. Every write passes here, so the
    // kept rows are what is stored; they go when the transaction ends or any part of it rolls
    // back.
    std::optional<ConversationRow>* keptRow(const RowKey& key);
    void keepRow(const RowKey& key, const std::optional<ConversationRow>& row);

    ImSql& m_sql;
    // By owner, then kind and target.
    TransactionCache<std::pair<QString, QString>, int> m_receiveOptions;
    QHash<RowKey, std::optional<ConversationRow>> m_rows;
    quint64 m_rowsTransaction = 0;
    quint64 m_rowsRollbacks = 0;
};

} // namespace localserver::im
