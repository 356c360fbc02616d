#pragma once

#include "features/favorites/models/favorite_item.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// One page of the favourites list.
struct FavoriteListResult {
    // In the backend's order.
    QList<FavoriteItem> items;
    // How many favourites match the query and type.
    qint64 total = 0;
    // The list as the backend saw it for the first page; later pages ask for the same list, so
    // favourites added meanwhile neither repeat rows nor push others past the end. Empty when the
    // backend gave none.
    QString snapshot;
    // Where this page ended in the backend's list; the next page continues after it, so
    // favourites deleted meanwhile elsewhere make none drop out. Empty when the backend gave none.
    QString cursor;

    // "items": its object entries, in order (other entries are skipped; not a list: no items);
    // "total": any number, truncated, or the number of items when missing. Throws
    // JsonDecodeError for a member of the wrong type.
    static FavoriteListResult fromApiJson(const QJsonObject& data);
};
