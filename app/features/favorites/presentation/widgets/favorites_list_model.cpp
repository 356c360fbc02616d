/*
 * Keeps a copy of the favourites and a set of selected ids, and answers a view's role queries from
 * both. setItems edits the held rows until they match the new list: removals first, then a walk
 * that updates, moves or inserts, then a cut of any surplus tail. Each structural change sits
 * between the matching begin and end calls of QAbstractItemModel, which lets a view keep its
 * place. Selection and locale live beside the rows, and a change to them only announces the role
 * it affects.
 */
#include "features/favorites/presentation/widgets/favorites_list_model.h"

#include "core/l10n/app_localizations.h"
#include "features/favorites/utils/favorite_display.h"

#include <algorithm>
#include <utility>

FavoritesListModel::FavoritesListModel(QObject* parent)
    : QAbstractListModel(parent)
{}

const FavoriteItem* FavoritesListModel::itemAt(int row) const
{
    return row >= 0 && row < m_items.size() ? &m_items[row] : nullptr;
}

void FavoritesListModel::insertItems(int row, const QList<FavoriteItem>& items, qsizetype from,
                                     qsizetype count)
{
    // Qt takes inclusive row ends, hence the minus one: a count of 3 at row 5 announces rows 5 to
    // 7. The count must be at least 1, which the run in setItems guarantees.
    beginInsertRows({}, row, row + int(count) - 1);
    // The gap is opened once with default items and then overwritten, so the tail shifts a single
    // time instead of once per favourite.
    m_items.insert(row, count, FavoriteItem());
    std::copy(items.begin() + from, items.begin() + from + count, m_items.begin() + row);
    endInsertRows();
}

void FavoritesListModel::removeRowRange(int first, int last)
{
    beginRemoveRows({}, first, last);
    m_items.remove(first, last - first + 1);
    endRemoveRows();
}

void FavoritesListModel::setItems(const QList<FavoriteItem>& items)
{
    // Rows whose favourite is gone leave first, in runs.
    QSet<QString> kept;
    kept.reserve(items.size());
    for (const FavoriteItem& item : items) {
        kept.insert(item.id);
    }
    // Going from the bottom up, a removal shifts only rows already visited, so the indexes still
    // to come stay right. With a, b, c, d shown and a, d kept, row 2 reaches back to first = 1,
    // rows 1 to 2 leave in one call, and the walk resumes at row 0.
    for (int row = int(m_items.size()) - 1; row >= 0;) {
        if (kept.contains(m_items[row].id)) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !kept.contains(m_items[first - 1].id)) {
            --first;
        }
        removeRowRange(first, row);
        row = first - 1;
    }
    // Then the new list is walked: rows in place are changed when they differ, rows further down
    // move up, and favourites not shown yet are inserted, consecutive ones at once.
    for (qsizetype row = 0; row < items.size();) {
        // On each turn rows 0 to row - 1 already match the new list, so the searches below look
        // only from row onward.
        const FavoriteItem& item = items[row];
        if (row < m_items.size() && m_items[row].id == item.id) {
            if (!(m_items[row] == item)) {
                m_items[row] = item;
                Q_EMIT dataChanged(index(int(row)), index(int(row)));
            }
            ++row;
            continue;
        }
        qsizetype later = -1;
        for (qsizetype other = row + 1; other < m_items.size(); ++other) {
            if (m_items[other].id == item.id) {
                later = other;
                break;
            }
        }
        if (later >= 0) {
            beginMoveRows({}, int(later), int(later), {}, int(row));
            m_items.move(later, row);
            endMoveRows();
            // The row is not advanced: the next turn finds the ids equal and applies any change in
            // content.
            continue;
        }
        qsizetype run = 1;
        QSet<QString> shown;
        // An id still shown further down ends the run, because that row can stay or move. With a,
        // d shown and a, b, c, d wanted, the run at row 1 takes b and c and stops at d.
        if (row + run < items.size()) {
            for (qsizetype other = row; other < m_items.size(); ++other) {
                shown.insert(m_items[other].id);
            }
        }
        while (row + run < items.size() && !shown.contains(items[row + run].id)) {
            ++run;
        }
        insertItems(int(row), items, row, run);
        row += run;
    }
    // Removal goes by id, so rows sharing one id can all outlive it: with a, a shown and a single
    // a wanted, row 1 is left over and is cut here.
    if (m_items.size() > items.size()) {
        removeRowRange(int(items.size()), int(m_items.size()) - 1);
    }
}

void FavoritesListModel::setSelection(const QSet<QString>& selectedIds)
{
    // The old set is needed for the comparison. A selected id without a row causes no signal, but
    // stays in the set and marks its row if that is inserted later.
    const QSet<QString> previous = std::exchange(m_selected, selectedIds);
    for (int row = 0; row < m_items.size(); ++row) {
        const QString& id = m_items[row].id;
        if (previous.contains(id) != m_selected.contains(id)) {
            Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
        }
    }
}

void FavoritesListModel::setLocale(const QLocale& locale)
{
    if (locale == m_locale) {
        return;
    }
    m_locale = locale;
    // Without rows the last index would be row -1, so there is nothing valid to announce.
    if (!m_items.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(int(m_items.size()) - 1), {TimeRole});
    }
}

int FavoritesListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant FavoritesListModel::data(const QModelIndex& index, int role) const
{
    const FavoriteItem* item = itemAt(index.row());
    if (!index.isValid() || !item) {
        return {};
    }
    switch (role) {
    case IdRole:
        return item->id;
    case KindRole:
        return item->messageTypeName();
    case SummaryRole:
        return favorite_display::summary(*item);
    case OriginRole:
        return favorite_display::origin(*item);
    case TimeRole:
        // The text is built at each request from the current locale, which is why setLocale only
        // has to announce the role.
        return favorite_display::createdTime(*item, lookupAppLocalizations(m_locale),
                                             m_locale.bcp47Name());
    case ThumbnailRole:
        return favorite_display::thumbnailUrl(*item);
    case SelectedRole:
        return m_selected.contains(item->id);
    default:
        return {};
    }
}

QHash<int, QByteArray> FavoritesListModel::roleNames() const
{
    return {{IdRole, "favoriteId"},    {KindRole, "kind"},     {SummaryRole, "summary"},
            {OriginRole, "origin"},    {TimeRole, "timeText"}, {ThumbnailRole, "thumbnailUrl"},
            {SelectedRole, "selected"}};
}
