#pragma once

#include "localserver/favorites/favorite_record.h"

#include <QList>
#include <QString>

#include <optional>

namespace localserver {

class Database;

// The table of favourites. Every read and change names the owner, so no call reaches another
// user's rows.
class FavoriteStore {
public:
    // Which of an owner's favourites a list shows.
    struct Filter {
        // Case-folded; empty for all.
        QString query;
        // One of the four kinds; empty for all.
        QString type;
        // Only favourites at or before this position (the list as it was when it was taken).
        qint64 upTo = 0;
    };

    explicit FavoriteStore(Database& database);

    // Stores the record and sets its position.
    void insert(FavoriteRecord& favorite);
    std::optional<FavoriteRecord> find(const QString& ownerId, const QString& id);
    std::optional<FavoriteRecord> findByMessage(const QString& ownerId, const QString& messageId);
    void updateContent(const FavoriteRecord& favorite);
    void remove(const QString& ownerId, const QString& id);

    // Newest first.
    QList<FavoriteRecord> page(const QString& ownerId, const Filter& filter, int limit, int offset);
    qint64 count(const QString& ownerId, const Filter& filter);
    qint64 count(const QString& ownerId);
    // The position of the owner's newest favourite; 0 without any.
    qint64 lastPosition(const QString& ownerId);

private:
    Database& m_database;
};

} // namespace localserver
