/*
 * Serves phrases to a view as rows and takes a new list by position. setPhrases() first rewrites
 * the rows that both lists share, signalling only those that differ, and then grows or shrinks the
 * tail.
 */
#include "features/learn/presentation/widgets/learn_phrase_list_model.h"

#include <algorithm>

LearnPhraseListModel::LearnPhraseListModel(QObject* parent)
    : QAbstractListModel(parent)
{}

void LearnPhraseListModel::setPhrases(const QList<LearnPhrase>& phrases)
{
    const int kept = int(std::min(phrases.size(), m_phrases.size()));
    for (int row = 0; row < kept; ++row) {
        if (m_phrases[row] != phrases[row]) {
            m_phrases[row] = phrases[row];
            Q_EMIT dataChanged(index(row), index(row));
        }
    }
    if (phrases.size() > m_phrases.size()) {
        // Qt takes the last row as inclusive: going from 3 phrases to 5 announces rows 3 to 4. The
        // append must stay between the begin and end calls, or views lose track of the rows.
        beginInsertRows({}, int(m_phrases.size()), int(phrases.size()) - 1);
        m_phrases.append(phrases.mid(m_phrases.size()));
        endInsertRows();
    } else if (phrases.size() < m_phrases.size()) {
        beginRemoveRows({}, int(phrases.size()), int(m_phrases.size()) - 1);
        m_phrases.resize(phrases.size());
        endRemoveRows();
    }
}

int LearnPhraseListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_phrases.size());
}

QVariant LearnPhraseListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_phrases.size()) {
        return {};
    }
    const LearnPhrase& phrase = m_phrases[index.row()];
    switch (role) {
    case PositionRole:
        return index.row();
    case ChineseRole:
        return phrase.chinese;
    case RussianRole:
        return phrase.russian;
    default:
        return {};
    }
}

QHash<int, QByteArray> LearnPhraseListModel::roleNames() const
{
    return {{PositionRole, "position"}, {ChineseRole, "chinese"}, {RussianRole, "russian"}};
}
