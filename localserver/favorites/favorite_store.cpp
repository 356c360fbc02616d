/*
 * Keeps favourites in one SQL table and maps its rows to FavoriteRecord and back. Reads of whole
 * records share kColumns and recordOf, while page and the filtered count share whereOf, so a total
 * and its rows follow the same conditions. The optional parts are NULL in the table, and the JSON
 * parts are compact text. Transactions are left to the caller.
 */
#include "localserver/favorites/favorite_store.h"

#include "localserver/core/database.h"

#include <QJsonDocument>
#include <QVariant>

namespace localserver {

namespace {

// recordOf reads these by number, so a change in order or count must be made there too.
// search_text is left out because it is only matched against, not read back.
const QString kColumns = QStringLiteral(
    "position, id, owner_id, message_id, message_type, content, file_json, sender_json, "
    "source_json, message_at, created_at");

// Text that does not parse, or is not a JSON object, gives an empty object and no error.
QJsonObject objectOf(const QVariant& text)
{
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

QString textOf(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Expects the query to stand on a row. NULL and empty differ here: a NULL message_id, file_json or
// message_at leaves the optional unset, which toJson then shows as null or as a missing key.
FavoriteRecord recordOf(const QSqlQuery& row)
{
    FavoriteRecord favorite;
    favorite.position = row.value(0).toLongLong();
    favorite.id = row.value(1).toString();
    favorite.ownerId = row.value(2).toString();
    if (!row.value(3).isNull()) {
        favorite.messageId = row.value(3).toString();
    }
    favorite.messageType = row.value(4).toString();
    favorite.content = row.value(5).toString();
    if (!row.value(6).isNull()) {
        favorite.file = objectOf(row.value(6));
    }
    favorite.sender = objectOf(row.value(7));
    favorite.source = objectOf(row.value(8));
    if (!row.value(9).isNull()) {
        favorite.messageAt = row.value(9).toString();
    }
    favorite.createdAt = row.value(10).toString();
    return favorite;
}

// An invalid QVariant is bound as SQL NULL; an empty but set text stays an empty text.
QVariant nullable(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

// The condition of a filtered list; only fixed text, the values are bound.
QString whereOf(const FavoriteStore::Filter& filter, QVariantList& parameters)
{
    // The caller has already put the owner's id first in parameters. Each condition appends its
    // value in the same step, because the placeholders are matched by order.
    QString where = QStringLiteral(" WHERE owner_id = ?");
    // Zero means no bound, which is what the default Filter in count(ownerId) relies on. A caller
    // that wants an empty result must not pass 0.
    if (filter.upTo > 0) {
        where += QStringLiteral(" AND position <= ?");
        parameters.append(filter.upTo);
    }
    if (!filter.type.isEmpty()) {
        where += QStringLiteral(" AND message_type = ?");
        parameters.append(filter.type);
    }
    // instr looks for the plain text, so % and _ in a query match themselves, unlike with LIKE. It
    // is case-sensitive, hence the folding on both sides.
    if (!filter.query.isEmpty()) {
        where += QStringLiteral(" AND instr(search_text, ?) > 0");
        parameters.append(filter.query);
    }
    return where;
}

} // namespace

FavoriteStore::FavoriteStore(Database& database)
    : m_database(database)
{}

void FavoriteStore::insert(FavoriteRecord& favorite)
{
    const QSqlQuery inserted = m_database.exec(
        QStringLiteral("INSERT INTO favorites (id, owner_id, message_id, message_type, "
                       "content, file_json, sender_json, source_json, message_at, "
                       "created_at, search_text) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?)"),
        {favorite.id, favorite.ownerId, nullable(favorite.messageId), favorite.messageType,
         favorite.content, favorite.file ? QVariant(textOf(*favorite.file)) : QVariant(),
         textOf(favorite.sender), textOf(favorite.source), nullable(favorite.messageAt),
         favorite.createdAt, favorite.searchText()});
    // position is the table's INTEGER PRIMARY KEY, so SQLite's last row id is the position just
    // given.
    favorite.position = inserted.lastInsertId().toLongLong();
}

std::optional<FavoriteRecord> FavoriteStore::find(const QString& ownerId, const QString& id)
{
    QSqlQuery row = m_database.exec(
        u"SELECT " + kColumns + u" FROM favorites WHERE owner_id = ? AND id = ?", {ownerId, id});
    if (!row.next()) {
        return std::nullopt;
    }
    return recordOf(row);
}

// At most one row can match, since the table has a unique index on owner and message id.
std::optional<FavoriteRecord> FavoriteStore::findByMessage(const QString& ownerId,
                                                           const QString& messageId)
{
    QSqlQuery row = m_database.exec(u"SELECT " + kColumns +
                                        u" FROM favorites WHERE owner_id = ? AND message_id = ?",
                                    {ownerId, messageId});
    if (!row.next()) {
        return std::nullopt;
    }
    return recordOf(row);
}

// Content and search text change in one statement, so a search cannot miss the new words. The
// record must be complete, as loaded by find: file name, nickname and title go into the search
// text again.
void FavoriteStore::updateContent(const FavoriteRecord& favorite)
{
    m_database.exec(QStringLiteral("UPDATE favorites SET content = ?, search_text = ? WHERE "
                                   "owner_id = ? AND id = ?"),
                    {favorite.content, favorite.searchText(), favorite.ownerId, favorite.id});
}

// Deleting an id that is not there changes nothing and is not reported.
void FavoriteStore::remove(const QString& ownerId, const QString& id)
{
    m_database.exec(QStringLiteral("DELETE FROM favorites WHERE owner_id = ? AND id = ?"),
                    {ownerId, id});
}

QList<FavoriteRecord> FavoriteStore::page(const QString& ownerId, const Filter& filter, int limit,
                                          int offset)
{
    QVariantList parameters{ownerId};
    const QString where = whereOf(filter, parameters);
    // These follow the values of whereOf because LIMIT and OFFSET stand last in the statement.
    // With a type and upTo 9 the order is owner, 9, type, limit, offset.
    parameters << limit << offset;
    QSqlQuery rows = m_database.exec(u"SELECT " + kColumns + u" FROM favorites" + where +
                                         u" ORDER BY position DESC LIMIT ? OFFSET ?",
                                     parameters);
    QList<FavoriteRecord> favorites;
    while (rows.next()) {
        favorites.append(recordOf(rows));
    }
    return favorites;
}

qint64 FavoriteStore::count(const QString& ownerId, const Filter& filter)
{
    QVariantList parameters{ownerId};
    const QString where = whereOf(filter, parameters);
    QSqlQuery row = m_database.exec(u"SELECT COUNT(*) FROM favorites" + where, parameters);
    return row.next() ? row.value(0).toLongLong() : 0;
}

// An empty filter adds no conditions, so this is the owner's whole list, as the limit on
// favourites needs.
qint64 FavoriteStore::count(const QString& ownerId)
{
    return count(ownerId, Filter{});
}

qint64 FavoriteStore::lastPosition(const QString& ownerId)
{
    // MAX over no rows is NULL; COALESCE turns that into 0, which is below the first position.
    QSqlQuery row = m_database.exec(
        QStringLiteral("SELECT COALESCE(MAX(position), 0) FROM favorites WHERE owner_id = ?"),
        {ownerId});
    return row.next() ? row.value(0).toLongLong() : 0;
}

} // namespace localserver
