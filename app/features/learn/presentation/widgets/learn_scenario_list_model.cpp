/*
 * Serves scenario summaries to a view as rows and turns the shown list into a new one step by
 * step, so that a card keeps its identity when it changes place. setItems() settles the rows from
 * the top down and then cuts off what is left over.
 */
#include "features/learn/presentation/widgets/learn_scenario_list_model.h"

#include "features/learn/utils/learn_icon.h"

LearnScenarioListModel::LearnScenarioListModel(QObject* parent)
    : QAbstractListModel(parent)
{}

void LearnScenarioListModel::setItems(const QList<LearnScenarioSummary>& items)
{
    // After each pass, rows 0 to `row` equal the new list, so an id needs to be sought only
    // further down. Shown A B C and new C A D: C moves up (C A B), A stays, D is inserted (C A D
    // B), and the cut below removes B.
    for (int row = 0; row < items.size(); ++row) {
        const LearnScenarioSummary& item = items[row];
        if (row < m_items.size() && m_items[row].id == item.id) {
            if (m_items[row] != item) {
                m_items[row] = item;
                Q_EMIT dataChanged(index(row), index(row));
            }
            continue;
        }
        int later = -1;
        for (int other = row + 1; other < m_items.size(); ++other) {
            if (m_items[other].id == item.id) {
                later = other;
                break;
            }
        }
        if (later < 0) {
            beginInsertRows({}, row, row);
            m_items.insert(row, item);
            endInsertRows();
            continue;
        }
        // The move always goes upwards, as `later` is greater than `row`, so the same index serves
        // both as Qt's insert-before position and as the target of QList::move().
        beginMoveRows({}, later, later, {}, row);
        m_items.move(later, row);
        endMoveRows();
        if (m_items[row] != item) {
            m_items[row] = item;
            Q_EMIT dataChanged(index(row), index(row));
        }
    }
    if (m_items.size() > items.size()) {
        beginRemoveRows({}, int(items.size()), int(m_items.size()) - 1);
        m_items.resize(items.size());
        endRemoveRows();
    }
}

int LearnScenarioListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant LearnScenarioListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size()) {
        return {};
    }
    const LearnScenarioSummary& item = m_items[index.row()];
    switch (role) {
    case IdRole:
        return item.id;
    case TitleRole:
        return item.title;
    case IconRole:
        return learnIconForKey(item.iconKey);
    default:
        return {};
    }
}

QHash<int, QByteArray> LearnScenarioListModel::roleNames() const
{
    return {{IdRole, "scenarioId"}, {TitleRole, "title"}, {IconRole, "iconSource"}};
}
