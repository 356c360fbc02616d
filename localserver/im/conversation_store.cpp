/*
 * Reads and writes conversation rows and receive options through ImSql. Single rows pass through a
 * map that lives for one transaction: row() looks there first, while insert(), update() and
 * remove() put their outcome there before writing the table, so a later read in the same
 * transaction needs no query. The list queries go straight to the table and neither use nor fill
 * that map. Receive options have a separate cache, which a write empties.
 */
#include "localserver/im/conversation_store.h"

#include "localserver/core/database.h"
#include "localserver/im/im_sql.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace localserver::im {

namespace {

// The order matters in two other places: readRow() picks the values by position, 0 to 14, and
// insert() binds fifteen values in the same order. A new column has to be added to all three,
// along with one more placeholder.
const QString kColumns = QStringLiteral(
    "owner, conv_id, conv_type, target, stream_id, unread, pinned, read_seq, read_time, at_info, "
    "last_msg_id, active_time, created_at, version, created_version");

// Packs the mentions as [sequence, type] pairs, so one entry with sequence 42 and type 1 becomes
// [[42,1]]. The empty list gives exactly the text "[]", which atInfoFrom() compares with to skip
// the JSON parser.
QString atInfoText(const QList<::im::GroupAtInfo>& infos)
{
    if (infos.isEmpty()) {
        return QStringLiteral("[]");
    }
    QJsonArray array;
    for (const auto& info : infos) {
        array.append(QJsonArray{info.seq, static_cast<int>(info.atType)});
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Reads back what atInfoText() wrote. Text that does not parse as a JSON array gives an empty list
// rather than an error.
QList<::im::GroupAtInfo> atInfoFrom(const QByteArray& text)
{
    QList<::im::GroupAtInfo> infos;
    if (text == "[]") {
        return infos;
    }
    for (const auto& item : QJsonDocument::fromJson(text).array()) {
        const QJsonArray pair = item.toArray();
        // A missing or non-numeric type reads as 0 and falls outside 1 to 3, so a malformed pair
        // is dropped before the cast.
        const int type = pair.at(1).toInt();
        if (type >= 1 && type <= 3) {
            infos.append({pair.at(0).toInteger(), static_cast<::im::GroupAtType>(type)});
        }
    }
    return infos;
}

ConversationRow readRow(const ImSql::Row& query)
{
    ConversationRow row;
    row.owner = query.value(0).toString();
    row.convId = query.value(1).toString();
    row.type = static_cast<::im::ConversationType>(query.value(2).toInt());
    row.target = query.value(3).toString();
    row.streamId = query.value(4).toLongLong();
    row.unread = query.value(5).toInt();
    row.pinned = query.value(6).toBool();
    row.readSeq = query.value(7).toLongLong();
    row.readTime = query.value(8).toLongLong();
    row.atInfo = atInfoFrom(query.value(9).toByteArray());
    row.lastMsgId = query.value(10).toString();
    row.activeTime = query.value(11).toLongLong();
    row.createdAt = query.value(12).toLongLong();
    row.version = query.value(13).toLongLong();
    row.createdVersion = query.value(14).toLongLong();
    return row;
}

} // namespace

ConversationStore::ConversationStore(ImSql& sql)
    : m_sql(sql)
    , m_receiveOptions(sql.database())
{}

// A null answer means "not known here, ask the table". A pointer to an empty optional means
// something else: the row is known not to exist. The pointer leads into the map, so it must be
// used before the map changes; row() copies the value at once.
std::optional<ConversationRow>* ConversationStore::keptRow(const RowKey& key)
{
    const Database& database = m_sql.database();
    // The kept rows hold for one transaction with no rollback since they were kept. Without the
    // rollback check, a write undone with its savepoint would still be answered as stored.
    if (!database.inTransaction() || database.transactionSerial() != m_rowsTransaction ||
        database.rollbackSerial() != m_rowsRollbacks) {
        m_rows.clear();
        return nullptr;
    }
    const auto it = m_rows.find(key);
    return it == m_rows.end() ? nullptr : &it.value();
}

// Outside a transaction nothing is kept, so reads there go to the table.
void ConversationStore::keepRow(const RowKey& key, const std::optional<ConversationRow>& row)
{
    const Database& database = m_sql.database();
    if (!database.inTransaction()) {
        return;
    }
    // insert(), update() and remove() come here without calling keptRow() first, so rows of an
    // earlier transaction or from before a rollback may still be in the map. They are dropped
    // before the map is marked with the current serials.
    if (database.transactionSerial() != m_rowsTransaction ||
        database.rollbackSerial() != m_rowsRollbacks) {
        m_rows.clear();
        m_rowsTransaction = database.transactionSerial();
        m_rowsRollbacks = database.rollbackSerial();
    }
    m_rows.insert(key, row);
}

std::optional<ConversationRow> ConversationStore::row(const QString& owner, const QString& convId)
{
    const RowKey key{owner, convId};
    if (const std::optional<ConversationRow>* kept = keptRow(key)) {
        return *kept;
    }
    static const QString sql = QStringLiteral("SELECT ") + kColumns +
                               QStringLiteral(" FROM im_conversations WHERE owner = ? AND "
                                              "conv_id = ?");
    std::optional<ConversationRow> found;
    m_sql.each(sql, {owner, convId}, [&](const ImSql::Row& query) { found = readRow(query); });
    // A missing row is kept as well, so asking twice for an absent conversation in one transaction
    // costs one query.
    keepRow(key, found);
    return found;
}

void ConversationStore::insert(const ConversationRow& row)
{
    keepRow({row.owner, row.convId}, row);
    m_sql.write(QStringLiteral("INSERT INTO im_conversations (") + kColumns +
                    QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {row.owner, row.convId, static_cast<int>(row.type), row.target, row.streamId,
                 row.unread, row.pinned, row.readSeq, row.readTime, atInfoText(row.atInfo),
                 ImSql::text(row.lastMsgId), row.activeTime, row.createdAt, row.version,
                 row.createdVersion});
}

// Type, target, stream and the creation fields are not written, yet the kept copy takes the row
// whole. The caller must therefore pass a row whose fixed fields match the stored ones, best one
// just read through row(); an older copy would also put back older counters.
void ConversationStore::update(const ConversationRow& row)
{
    keepRow({row.owner, row.convId}, row);
    m_sql.write(QStringLiteral("UPDATE im_conversations SET unread = ?, pinned = ?, read_seq = ?, "
                               "read_time = ?, at_info = ?, last_msg_id = ?, active_time = ?, "
                               "version = ? WHERE owner = ? AND conv_id = ?"),
                {row.unread, row.pinned, row.readSeq, row.readTime, atInfoText(row.atInfo),
                 ImSql::text(row.lastMsgId), row.activeTime, row.version, row.owner, row.convId});
}

bool ConversationStore::remove(const QString& owner, const QString& convId)
{
    // Kept as known to be absent, so a following row() does not return the deleted values.
    keepRow({owner, convId}, std::nullopt);
    return m_sql.write(
               QStringLiteral("DELETE FROM im_conversations WHERE owner = ? AND conv_id = ?"),
               {owner, convId}) > 0;
}

QList<ConversationRow> ConversationStore::page(const QString& owner,
                                               const std::optional<::im::ConversationCursor>& after,
                                               int count)
{
    QList<ConversationRow> rows;
    const auto read = [&](const ImSql::Row& query) { rows.append(readRow(query)); };
    // The id comes last to order rows with equal pin state and time. The cursor condition below
    // follows the same three keys and has to change together with them.
    const QString order =
        QStringLiteral(" ORDER BY pinned DESC, active_time DESC, conv_id LIMIT ?");
    if (!after) {
        m_sql.each(QStringLiteral("SELECT ") + kColumns +
                       QStringLiteral(" FROM im_conversations WHERE owner = ?") + order,
                   {owner, count}, read);
        return rows;
    }
    // With a cursor at pinned, time 500, id "c", the condition takes pinned rows older than 500,
    // then pinned rows at 500 with an id above "c", then the unpinned rows. The pin flag and the
    // time are bound twice because the placeholders are positional.
    const int pinned = after->pinned ? 1 : 0;
    m_sql.each(
        QStringLiteral("SELECT ") + kColumns +
            QStringLiteral(" FROM im_conversations WHERE owner = ? AND (pinned < ? OR "
                           "(pinned = ? AND (active_time < ? OR (active_time = ? AND "
                           "conv_id > ?))))") +
            order,
        {owner, pinned, pinned, after->activeTime, after->activeTime, after->conversationID, count},
        read);
    return rows;
}

// The comparison is strict, so a caller continues a cut list by passing the version of the last
// row it received. A removed conversation does not show up here, as its row is gone.
QList<ConversationRow> ConversationStore::changedSince(const QString& owner, qint64 version,
                                                       int limit)
{
    QList<ConversationRow> rows;
    m_sql.each(QStringLiteral("SELECT ") + kColumns +
                   QStringLiteral(" FROM im_conversations WHERE owner = ? AND version > ? ORDER "
                                  "BY version LIMIT ?"),
               {owner, version, limit},
               [&](const ImSql::Row& query) { rows.append(readRow(query)); });
    return rows;
}

// No order is requested, so callers cannot rely on one.
QList<ConversationRow> ConversationStore::rowsWithTarget(::im::ConversationType type,
                                                         const QString& target)
{
    QList<ConversationRow> rows;
    m_sql.each(QStringLiteral("SELECT ") + kColumns +
                   QStringLiteral(" FROM im_conversations WHERE conv_type = ? AND target = ?"),
               {static_cast<int>(type), target},
               [&](const ImSql::Row& query) { rows.append(readRow(query)); });
    return rows;
}

int ConversationStore::receiveOption(const QString& owner, ::im::ConversationType type,
                                     const QString& target)
{
    // The number holds no colon, so the first colon ends the kind whatever the target contains: a
    // type of value 1 with target "alice" gives "1:alice".
    const std::pair<QString, QString> key{owner, QString::number(static_cast<int>(type)) +
                                                     QLatin1Char(':') + target};
    if (const auto kept = m_receiveOptions.find(key)) {
        return *kept;
    }
    const int option =
        m_sql
            .scalar(QStringLiteral("SELECT option FROM im_receive_options WHERE owner = ? AND "
                                   "kind = ? AND target = ?"),
                    {owner, static_cast<int>(type), target})
            .toInt();
    return m_receiveOptions.keep(key, option);
}

void ConversationStore::setReceiveOption(const QString& owner, ::im::ConversationType type,
                                         const QString& target, int option)
{
    // Drops the cached options of all owners, not just this one; the next reads fetch them again.
    m_receiveOptions.clear();
    m_sql.write(QStringLiteral("INSERT INTO im_receive_options (owner, kind, target, option) "
                               "VALUES (?, ?, ?, ?) ON CONFLICT (owner, kind, target) DO UPDATE "
                               "SET option = excluded.option"),
                {owner, static_cast<int>(type), target, option});
}

} // namespace localserver::im
