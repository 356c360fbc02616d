/*
 * Keeps the rows of a history list and swaps in a new list with few model signals. Rows are
 * matched by id and kind from both ends; only the stretch between is removed and inserted, and
 * kept rows with new data are reported as changed. The free function at the end builds such rows
 * from grouped messages, and the ids it gives them decide how much a later update can keep.
 */
#include "features/chat_history/presentation/models/chat_history_rows_model.h"

#include "features/chat_history/utils/chat_history_entries.h"

ChatHistoryRowsModel::ChatHistoryRowsModel(QObject* parent)
    : QAbstractListModel(parent)
{}

int ChatHistoryRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatHistoryRowsModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, which rowAt answers with null.
    const Row* row = rowAt(index.row());
    if (!row || index.parent().isValid()) {
        return {};
    }
    switch (role) {
    case IdRole:
        return row->id;
    case KindRole:
        return row->kind;
    case RowRole:
        return row->data;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatHistoryRowsModel::roleNames() const
{
    return {{IdRole, "rowId"}, {KindRole, "kind"}, {RowRole, "row"}};
}

const ChatHistoryRowsModel::Row* ChatHistoryRowsModel::rowAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

// Going from A B C D to A X C D finds a prefix of 1 and a suffix of 2, so one row is removed and
// one inserted at index 1.
void ChatHistoryRowsModel::setRows(QList<Row> rows)
{
    const int oldCount = int(m_rows.size());
    const int newCount = int(rows.size());
    int prefix = 0;
    while (prefix < oldCount && prefix < newCount && m_rows.at(prefix).id == rows.at(prefix).id &&
           m_rows.at(prefix).kind == rows.at(prefix).kind) {
        ++prefix;
    }
    int suffix = 0;
    // The prefix is taken off both limits so that no row is matched twice. From A A to A A A the
    // prefix is 2 and the suffix must stay 0; otherwise the removed count would go negative.
    while (suffix < oldCount - prefix && suffix < newCount - prefix &&
           m_rows.at(oldCount - 1 - suffix).id == rows.at(newCount - 1 - suffix).id &&
           m_rows.at(oldCount - 1 - suffix).kind == rows.at(newCount - 1 - suffix).kind) {
        ++suffix;
    }
    // Rows kept at both ends whose data changed.
    QList<int> changedOld;
    // Data is compared before the list is altered, while old indexes still hold. Tail rows are
    // noted by their new index, since they are updated after the removal and insertion.
    for (int i = 0; i < prefix; ++i) {
        if (m_rows.at(i).data != rows.at(i).data) {
            changedOld.append(i);
        }
    }
    QList<int> changedNewTail;
    for (int i = 0; i < suffix; ++i) {
        if (m_rows.at(oldCount - 1 - i).data != rows.at(newCount - 1 - i).data) {
            changedNewTail.append(newCount - 1 - i);
        }
    }
    const int removed = oldCount - prefix - suffix;
    const int inserted = newCount - prefix - suffix;
    if (removed > 0) {
        beginRemoveRows({}, prefix, prefix + removed - 1);
        m_rows.remove(prefix, removed);
        endRemoveRows();
    }
    if (inserted > 0) {
        beginInsertRows({}, prefix, prefix + inserted - 1);
        m_rows.insert(prefix, inserted, Row{});
        // The blank rows are filled before endInsertRows, so views told of the insertion read real
        // data.
        for (int i = 0; i < inserted; ++i) {
            m_rows[prefix + i] = rows.at(prefix + i);
        }
        endInsertRows();
    }
    for (int i : changedOld) {
        m_rows[i] = rows.at(i);
        Q_EMIT dataChanged(index(i), index(i), {RowRole});
    }
    for (int i : changedNewTail) {
        m_rows[i] = rows.at(i);
        Q_EMIT dataChanged(index(i), index(i), {RowRole});
    }
    if (oldCount != newCount) {
        Q_EMIT countChanged();
    }
}

QList<ChatHistoryRowsModel::Row>
groupedHistoryRows(const QList<ChatHistoryGroup>& groups, bool loadingMore,
                   const std::function<QVariantMap(const im::MessageRecord&)>& entry,
                   QHash<QString, im::MessageRecord>* messages)
{
    QList<ChatHistoryRowsModel::Row> rows;
    int position = 0;
    for (const ChatHistoryGroup& group : groups) {
        // The position counts messages over all groups, not headers: groups of 2 and 3 messages
        // get headers ending in 0 and 2.
        rows.append({QStringLiteral("header:") + group.label + u':' + QString::number(position),
                     QStringLiteral("header"),
                     {{QStringLiteral("label"), group.label}}});
        for (const im::MessageRecord& message : group.messages) {
            // A message without an id falls back to its position, such as "entry:#4", so its row
            // id changes when messages are added ahead of it.
            const QString id =
                QStringLiteral("entry:") +
                resolveMessageId(message).value_or(QStringLiteral("#") + QString::number(position));
            rows.append({id, QStringLiteral("entry"), entry(message)});
            if (messages) {
                messages->insert(id, message);
            }
            ++position;
        }
    }
    // The fixed id lets this last row be kept as the suffix while new entries are inserted above
    // it.
    if (loadingMore) {
        rows.append({QStringLiteral("progress"), QStringLiteral("progress"), {}});
    }
    return rows;
}
