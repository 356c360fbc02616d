#pragma once

#include "features/learn/models/learn_scenario_summary.h"

#include <QAbstractListModel>
#include <QList>

// The cards of the learn page. A new list is matched to the shown one by scenario id, so a
// reload moves, inserts, removes and changes only the cards that differ.
class LearnScenarioListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, IconRole };

    explicit LearnScenarioListModel(QObject* parent = nullptr);

    void setItems(const QList<LearnScenarioSummary>& items);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<LearnScenarioSummary> m_items;
};
