#pragma once

#include "features/favorites/models/favorite_item.h"

#include <QAbstractListModel>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

// The rows of the favourites page. A new list is matched to the shown one by favourite id, so a
// page more inserts rows at the end, a removal removes only its rows and a changed favourite
// changes only its row; a selection change touches only the rows whose mark changed.
class FavoritesListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        KindRole,
        SummaryRole,
        OriginRole,
        TimeRole,
        ThumbnailRole,
        SelectedRole,
    };

    explicit FavoritesListModel(QObject* parent = nullptr);

    void setItems(const QList<FavoriteItem>& items);
    void setSelection(const QSet<QString>& selectedIds);
    // The language of the times; every row's time changes with it.
    void setLocale(const QLocale& locale);

    const QList<FavoriteItem>& items() const { return m_items; }
    // The favourite of `row`, or nullptr.
    const FavoriteItem* itemAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void insertItems(int row, const QList<FavoriteItem>& items, qsizetype from, qsizetype count);
    void removeRowRange(int first, int last);

    QList<FavoriteItem> m_items;
    QSet<QString> m_selected;
    QLocale m_locale;
};
