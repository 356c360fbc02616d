#pragma once

#include "im/conversation_cursor.h"
#include "localserver/im/im_rows.h"
#include "localserver/im/transaction_cache.h"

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
    ImSql& m_sql;
    // By owner, then kind and target.
    TransactionCache<std::pair<QString, QString>, int> m_receiveOptions;
};

} // namespace localserver::im
