#pragma once

#include "features/favorites/models/favorite_item.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace favorites_status {
Q_NAMESPACE
// The state of the favourites list.
enum class FavoritesStatus { loading, ready, error };
Q_ENUM_NS(FavoritesStatus)
} // namespace favorites_status
using favorites_status::FavoritesStatus;

// What `FavoritesState::copyWith` replaces; a member left empty keeps its value.
struct FavoritesStateChange {
    std::optional<FavoritesStatus> status;
    std::optional<QList<FavoriteItem>> items;
    std::optional<qint64> total;
    std::optional<bool> isLoadingMore;
    std::optional<bool> hasMore;
    std::optional<QString> query;
    // Set to none to clear the filter.
    std::optional<std::optional<QString>> typeFilter;
};

// The favourites list as the holder keeps it: the favourites loaded so far, first page first,
// with the query and type filter they match. An immutable value.
class FavoritesState {
    Q_GADGET
    Q_PROPERTY(FavoritesStatus status READ status)
    Q_PROPERTY(int itemCount READ itemCount)
    Q_PROPERTY(qint64 total READ total)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore)
    Q_PROPERTY(bool hasMore READ hasMore)
    Q_PROPERTY(QString query READ query)
    Q_PROPERTY(QString typeFilter READ typeFilterOrEmpty)
    Q_PROPERTY(QString errorKey READ errorKeyOrEmpty)

public:
    // The initial state: loading, no items, total 0, more to come, no query, no filter.
    FavoritesState() = default;

    FavoritesStatus status() const { return m_status; }
    const QList<FavoriteItem>& items() const { return m_items; }
    int itemCount() const { return int(m_items.size()); }
    qint64 total() const { return m_total; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    bool hasMore() const { return m_hasMore; }
    // Trimmed.
    const QString& query() const { return m_query; }
    // "note", "text", "image" or "file"; none for every kind.
    const std::optional<QString>& typeFilter() const { return m_typeFilter; }
    QString typeFilterOrEmpty() const { return m_typeFilter.value_or(QString()); }
    // The message key of the last failed refresh.
    const std::optional<QString>& errorKey() const { return m_errorKey; }
    QString errorKeyOrEmpty() const { return m_errorKey.value_or(QString()); }

    // The given members replaced; the error key is always cleared unless `errorKey` is given.
    FavoritesState copyWith(FavoritesStateChange change,
                            std::optional<QString> errorKey = std::nullopt) const;

    bool operator==(const FavoritesState& other) const = default;

private:
    FavoritesStatus m_status = FavoritesStatus::loading;
    QList<FavoriteItem> m_items;
    qint64 m_total = 0;
    bool m_isLoadingMore = false;
    bool m_hasMore = true;
    QString m_query;
    std::optional<QString> m_typeFilter;
    std::optional<QString> m_errorKey;
};

Q_DECLARE_METATYPE(FavoritesState)
