#pragma once

#include "features/chat/models/chat_history_group.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

// The rows of a history list (group headers, entries, the progress row, grid lines, picker
// rows): each an id and what its delegate shows. A new list is compared with the shown one by
// id: the rows both share at their ends stay (a changed one announces its data), the stretch
// between is removed and inserted, so a further page appends rows and never resets the view.
class ChatHistoryRowsModel final : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, KindRole, RowRole };

    struct Row {
        QString id;
        QString kind;
        QVariantMap data;

        bool operator==(const Row& other) const = default;
    };

    explicit ChatHistoryRowsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<Row>& rows() const { return m_rows; }
    const Row* rowAt(int row) const;
    void setRows(QList<Row> rows);

Q_SIGNALS:
    void countChanged();

private:
    QList<Row> m_rows;
};

// One header row per group, then one entry row per message (`entry` makes its data), then a
// progress row while more load. An entry's id is its message id; two messages without one are
// never one row. `messages`, when given, gets each entry row's message by row id.
QList<ChatHistoryRowsModel::Row>
groupedHistoryRows(const QList<ChatHistoryGroup>& groups, bool loadingMore,
                   const std::function<QVariantMap(const im::MessageRecord&)>& entry,
                   QHash<QString, im::MessageRecord>* messages = nullptr);
