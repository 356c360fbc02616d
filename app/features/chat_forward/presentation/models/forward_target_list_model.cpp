/*
 * Keeps a filtered view over a list of conversations and turns each change into small row
 * operations. m_entries holds every conversation and m_visible the indexes that pass the search,
 * so a view row is read through both. setEntries and setSearch work out the wanted indexes and
 * leave it to applyVisible to insert, remove and move rows. Ticks are kept apart as a set of ids,
 * so they outlast filtering and a new list.
 */
#include "features/chat_forward/presentation/models/forward_target_list_model.h"

ForwardTargetListModel::ForwardTargetListModel(QObject* parent)
    : QAbstractListModel(parent)
{}

int ForwardTargetListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ForwardTargetListModel::data(const QModelIndex& index, int role) const
{
    // The row counts within m_visible, not m_entries: with m_visible [2, 5], row 1 shows
    // m_entries[5].
    if (!index.isValid() || index.row() < 0 || index.row() >= m_visible.size()) {
        return {};
    }
    const Entry& entry = m_entries.at(m_visible.at(index.row()));
    switch (role) {
    case ConversationIdRole:
        return entry.conversationId;
    case TitleRole:
        return entry.title;
    case AvatarUrlRole:
        return entry.avatarUrl;
    case SelectedRole:
        return m_selected.contains(entry.conversationId);
    default:
        return {};
    }
}

QHash<int, QByteArray> ForwardTargetListModel::roleNames() const
{
    return {{ConversationIdRole, "conversationId"},
            {TitleRole, "title"},
            {AvatarUrlRole, "avatarUrl"},
            {SelectedRole, "selected"}};
}

QString ForwardTargetListModel::conversationIdAt(int row) const
{
    return row >= 0 && row < m_visible.size() ? m_entries.at(m_visible.at(row)).conversationId
                                              : QString();
}

bool ForwardTargetListModel::matches(const Entry& entry) const
{
    return m_search.isEmpty() ||
           m_lowerTitles.at(m_indexById.value(entry.conversationId)).contains(m_search);
}

void ForwardTargetListModel::setEntries(QList<Entry> entries)
{
    // Rows are told apart by conversation id: what the view shows now, by id, before the swap.
    QList<QString> shownIds;
    shownIds.reserve(m_visible.size());
    for (const int index : m_visible) {
        shownIds.append(m_entries.at(index).conversationId);
    }
    // Kept to find out, after the swap, which surviving rows have new content.
    const QList<Entry> before = m_entries;
    m_entries = std::move(entries);
    m_lowerTitles.clear();
    m_indexById.clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        m_lowerTitles.append(m_entries.at(i).title.toLower());
        m_indexById.insert(m_entries.at(i).conversationId, i);
    }
    // The rows still point at the old entries: map them to the new ones by id; applyVisible
    // removes the ones that went.
    QList<int> remapped;
    remapped.reserve(shownIds.size());
    for (const QString& id : shownIds) {
        // An id that is gone becomes -1, which applyVisible removes. Shown ids a, b, c against new
        // entries c, a give [1, -1, 0].
        remapped.append(m_indexById.value(id, -1));
    }
    m_visible = remapped;
    QList<int> wanted;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (matches(m_entries.at(i))) {
            wanted.append(i);
        }
    }
    applyVisible(wanted);
    // Rows that stayed announce a changed title or avatar.
    QHash<QString, int> beforeById;
    for (int i = 0; i < before.size(); ++i) {
        beforeById.insert(before.at(i).conversationId, i);
    }
    for (int row = 0; row < m_visible.size(); ++row) {
        const Entry& entry = m_entries.at(m_visible.at(row));
        const int old = beforeById.value(entry.conversationId, -1);
        if (old >= 0 && !(before.at(old) == entry)) {
            Q_EMIT dataChanged(index(row), index(row), {TitleRole, AvatarUrlRole});
        }
    }
}

void ForwardTargetListModel::setSearch(const QString& search)
{
    // Titles are compared in lower case, so " Ann " searches for "ann", and adding only outer
    // spaces changes nothing.
    const QString normalized = search.trimmed().toLower();
    if (normalized == m_search) {
        return;
    }
    m_search = normalized;
    QList<int> wanted;
    wanted.reserve(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_search.isEmpty() || m_lowerTitles.at(i).contains(m_search)) {
            wanted.append(i);
        }
    }
    applyVisible(wanted);
}

void ForwardTargetListModel::setSelected(const QSet<QString>& conversationIds)
{
    // The ids that are in exactly one of the two sets: going from {a, b} to {b, c} announces a and
    // c and leaves b quiet.
    const QSet<QString> changed = (conversationIds - m_selected) + (m_selected - conversationIds);
    m_selected = conversationIds;
    for (int row = 0; row < m_visible.size(); ++row) {
        if (changed.contains(m_entries.at(m_visible.at(row)).conversationId)) {
            Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
        }
    }
}

// Turns m_visible into wanted, which must hold no index twice. Removing first leaves only wanted
// indexes, so the second pass has nothing to do but insert and move. Each change of m_visible sits
// between its begin and end call, as QAbstractItemModel requires.
void ForwardTargetListModel::applyVisible(const QList<int>& wanted)
{
    const int countBefore = count();
    const QSet<int> wantedSet(wanted.cbegin(), wanted.cend());
    // Rows that go, from the end, in runs.
    for (int row = static_cast<int>(m_visible.size()) - 1; row >= 0;) {
        if (m_visible.at(row) >= 0 && wantedSet.contains(m_visible.at(row))) {
            --row;
            continue;
        }
        // Extends the run upwards as long as rows are unwanted. With rows [0, 1, 2, 3] and wanted
        // {0, 3}, row 2 starts a run that reaches up to 1, and one removal takes both.
        int first = row;
        while (first > 0 &&
               (m_visible.at(first - 1) < 0 || !wantedSet.contains(m_visible.at(first - 1)))) {
            --first;
        }
        beginRemoveRows(QModelIndex(), first, row);
        m_visible.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }
    // Rows that come, in runs, and rows whose place changed, moved.
    QSet<int> shown(m_visible.cbegin(), m_visible.cend());
    for (int row = 0; row < wanted.size(); ++row) {
        if (row < m_visible.size() && m_visible.at(row) == wanted.at(row)) {
            continue;
        }
        if (shown.contains(wanted.at(row))) {
            // The rows above already equal wanted, so this index can only be further down. The
            // move therefore goes upwards, where the target row means the same to beginMoveRows
            // and to QList::move.
            const int from = static_cast<int>(m_visible.indexOf(wanted.at(row), row));
            beginMoveRows(QModelIndex(), from, from, QModelIndex(), row);
            m_visible.move(from, row);
            endMoveRows();
            continue;
        }
        int last = row;
        // The run ends before the next index that is already shown. Rows [0, 3] and wanted [0, 1,
        // 2, 3] insert 1 and 2 together, and 3 then matches.
        while (last + 1 < wanted.size() && !shown.contains(wanted.at(last + 1))) {
            ++last;
        }
        beginInsertRows(QModelIndex(), row, last);
        for (int i = row; i <= last; ++i) {
            m_visible.insert(i, wanted.at(i));
            shown.insert(wanted.at(i));
        }
        endInsertRows();
        row = last;
    }
    // Compared over the whole change, so one row replaced by another does not signal.
    if (count() != countBefore) {
        Q_EMIT countChanged();
    }
}
