#pragma once

#include "features/learn/models/learn_phrase.h"

#include <QAbstractListModel>
#include <QList>

// The phrase tiles of a scenario, by position: a reload changes the tiles whose text changed and
// adds or removes tiles at the end.
class LearnPhraseListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { PositionRole = Qt::UserRole + 1, ChineseRole, RussianRole };

    explicit LearnPhraseListModel(QObject* parent = nullptr);

    void setPhrases(const QList<LearnPhrase>& phrases);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<LearnPhrase> m_phrases;
};
