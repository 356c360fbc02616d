/*
 * Stores chat messages, their streams, read receipts and merged-message contents in SQL tables. A
 * message sits in one stream under a seq: a caller gets the stream id, takes the next seq from it,
 * then inserts the message carrying both. Reads are narrowed by a HistoryRange, a slice of one
 * stream, and come back through one shared column list and row reader. Queries with optional
 * filters build the SQL text and its bound values side by side, so values must be appended in the
 * order of their placeholders. The last seq of a stream is also held in memory and has to stay in
 * step with its row.
 */
#include "localserver/im/message_store.h"

#include "im/trigram_search.h"
#include "localserver/im/im_sql.h"

namespace localserver::im {

namespace {

// The order is a contract: readRow picks values by position and insert binds them by position, so
// a column added or moved here must change in both, and in kColumnCount.
const QString kColumns = QStringLiteral(
    "msg_id, client_id, stream_id, seq, sender, receiver, group_id, server_time, elem_type, "
    "record_json, need_receipt, excluded_unread, excluded_last, status, revoker_json, "
    "member_count, is_peer_read");
// Also the index of the first value after these columns, which is where search finds its COUNT(*)
// OVER ().
constexpr int kColumnCount = 17;

// The kind values are stored in im_streams, so changing them would cut existing rows off from the
// lookups below.
constexpr int kStreamC2c = 1;
constexpr int kStreamGroup = 2;

// Expects a row selected with kColumns at the front; extra columns may follow. The search text is
// not among them, so a message read back does not carry it.
StoredMessage readRow(const ImSql::Row& row)
{
    StoredMessage message;
    message.msgID = row.value(0).toString();
    message.clientId = row.value(1).toString();
    message.streamId = row.value(2).toLongLong();
    message.seq = row.value(3).toLongLong();
    message.sender = row.value(4).toString();
    message.receiver = row.value(5).toString();
    message.groupId = row.value(6).toString();
    message.serverTime = row.value(7).toLongLong();
    message.elemType = row.value(8).toInt();
    message.recordJson = row.value(9).toByteArray();
    message.needReceipt = row.value(10).toBool();
    message.excludedUnread = row.value(11).toBool();
    message.excludedLast = row.value(12).toBool();
    message.status = row.value(13).toInt();
    message.revokerJson = row.value(14).toByteArray();
    message.memberCount = row.value(15).toInt();
    message.isPeerRead = row.value(16).toBool();
    return message;
}

// "(stream_id = ? AND seq > ? [AND seq <= ?])" with its values.
QString rangeClause(const MessageStore::HistoryRange& range, QVariantList& values)
{
    // The lower bound is exclusive and the upper inclusive: afterSeq 10 with upToSeq 20 covers seq
    // 11 to 20. Without upToSeq the range is open at the top.
    values << range.streamId << range.afterSeq;
    if (range.upToSeq) {
        values << *range.upToSeq;
        return QStringLiteral("(stream_id = ? AND seq > ? AND seq <= ?)");
    }
    return QStringLiteral("(stream_id = ? AND seq > ?)");
}

// Read through the (stream, element type, seq) index, so a page of a few kinds of message skips
// the others without reading them.
QString elemTypeClause(const QList<int>& elemTypes, QVariantList& values)
{
    // An empty list means no filter, not no results. Otherwise the clause brings its own leading
    // AND, so it can only follow an existing condition.
    if (elemTypes.isEmpty()) {
        return {};
    }
    QStringList marks;
    for (int type : elemTypes) {
        marks.append(QStringLiteral("?"));
        values << type;
    }
    return QStringLiteral(" AND elem_type IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace

MessageStore::MessageStore(ImSql& sql)
    : m_sql(sql)
{}

// Gets the stream of a pair, creating it first if needed. The two ids are sorted, so (bob, alice)
// and (alice, bob) both lead to the row alice, bob. The id is read back with a select because an
// ignored insert yields no new row.
qint64 MessageStore::c2cStream(const QString& userA, const QString& userB)
{
    const QString& low = userA < userB ? userA : userB;
    const QString& high = userA < userB ? userB : userA;
    m_sql.write(QStringLiteral("INSERT OR IGNORE INTO im_streams (kind, user_a, user_b) VALUES "
                               "(?, ?, ?)"),
                {kStreamC2c, low, high});
    return m_sql
        .scalar(QStringLiteral("SELECT stream_id FROM im_streams WHERE kind = ? AND user_a = ? "
                               "AND user_b = ? AND group_id = ''"),
                {kStreamC2c, low, high})
        .toLongLong();
}

// Same lookup as c2cStream but without the insert, for callers that must not create a stream just
// by asking. The ids have to be sorted the same way or the row would be missed.
qint64 MessageStore::existingC2cStream(const QString& userA, const QString& userB)
{
    const QString& low = userA < userB ? userA : userB;
    const QString& high = userA < userB ? userB : userA;
    return m_sql
        .scalar(QStringLiteral("SELECT stream_id FROM im_streams WHERE kind = ? AND user_a = ? "
                               "AND user_b = ? AND group_id = ''"),
                {kStreamC2c, low, high})
        .toLongLong();
}

// Sorting the pair can put a user in either column, so both are tested.
QList<qint64> MessageStore::c2cStreamsOf(const QString& userId)
{
    QList<qint64> streams;
    m_sql.each(QStringLiteral("SELECT stream_id FROM im_streams WHERE kind = ? AND (user_a = ? OR "
                              "user_b = ?)"),
               {kStreamC2c, userId, userId},
               [&](const ImSql::Row& row) { streams.append(row.value(0).toLongLong()); });
    return streams;
}

// Inserts on every call and does not look for an earlier stream of the group; the returned id is
// the caller's handle to this one.
qint64 MessageStore::newGroupStream(const QString& groupId)
{
    return m_sql
        .scalar(QStringLiteral("INSERT INTO im_streams (kind, group_id) VALUES (?, ?) RETURNING "
                               "stream_id"),
                {kStreamGroup, groupId})
        .toLongLong();
}

// Reserves the number at once, before any message uses it: with 41 as the last seq it stores and
// returns 42. A caller that then inserts nothing leaves a gap in the stream.
qint64 MessageStore::nextSeq(qint64 streamId)
{
    const qint64 seq = lastSeq(streamId) + 1;
    m_sql.write(QStringLiteral("UPDATE im_streams SET last_seq = ? WHERE stream_id = ?"),
                {seq, streamId});
    // lastSeq answers from this map first, so without this update the next call would hand out the
    // same seq again.
    m_lastSeqs.insert(streamId, seq);
    return seq;
}

// Reads the row once per stream and then answers from memory. This holds as long as last_seq is
// changed through nextSeq; an update made elsewhere would go unnoticed.
qint64 MessageStore::lastSeq(qint64 streamId)
{
    if (const auto it = m_lastSeqs.constFind(streamId); it != m_lastSeqs.constEnd()) {
        return *it;
    }
    const qint64 seq =
        m_sql
            .scalar(QStringLiteral("SELECT last_seq FROM im_streams WHERE stream_id = ?"),
                    {streamId})
            .toLongLong();
    m_lastSeqs.insert(streamId, seq);
    return seq;
}

// Turns a point in time into a seq. With seqs 1, 2, 3 stored at times 100, 200, 300, time 250
// gives 2. MAX over no rows is NULL, which COALESCE makes 0, so a time before the first message
// gives 0.
qint64 MessageStore::lastSeqAtOrBefore(qint64 streamId, qint64 time)
{
    return m_sql
        .scalar(QStringLiteral("SELECT COALESCE(MAX(seq), 0) FROM im_messages WHERE stream_id = ? "
                               "AND server_time <= ?"),
                {streamId, time})
        .toLongLong();
}

// Binds the kColumns values in their order, then search_text as the eighteenth. A plain INSERT:
// unlike addReceipt, a row that breaks a uniqueness rule is not quietly skipped.
void MessageStore::insert(const StoredMessage& message)
{
    m_sql.write(QStringLiteral("INSERT INTO im_messages (") + kColumns +
                    QStringLiteral(", search_text) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                   "?, ?, ?, ?, ?)"),
                {message.msgID, ImSql::text(message.clientId), message.streamId, message.seq,
                 message.sender, ImSql::text(message.receiver), ImSql::text(message.groupId),
                 message.serverTime, message.elemType,
                 ImSql::text(QString::fromUtf8(message.recordJson)), message.needReceipt,
                 message.excludedUnread, message.excludedLast, message.status,
                 ImSql::text(QString::fromUtf8(message.revokerJson)), message.memberCount,
                 message.isPeerRead, ImSql::text(message.searchText)});
}

std::optional<StoredMessage> MessageStore::byMsgId(const QString& msgID)
{
    std::optional<StoredMessage> found;
    m_sql.each(QStringLiteral("SELECT ") + kColumns +
                   QStringLiteral(" FROM im_messages WHERE msg_id = ?"),
               {msgID}, [&](const ImSql::Row& row) { found = readRow(row); });
    return found;
}

// A client id is matched together with its sender, so the same id used by another sender is not
// found.
std::optional<StoredMessage> MessageStore::bySenderClientId(const QString& sender,
                                                            const QString& clientId)
{
    std::optional<StoredMessage> found;
    m_sql.each(QStringLiteral("SELECT ") + kColumns +
                   QStringLiteral(" FROM im_messages WHERE sender = ? AND client_id = ?"),
               {sender, clientId}, [&](const ImSql::Row& row) { found = readRow(row); });
    return found;
}

// Returns up to count messages, newest first. anchorSeq wins when both anchors are given; with
// neither, the page starts at the newest message of the range. The anchor itself is left out.
QList<StoredMessage> MessageStore::olderThan(const HistoryRange& range,
                                             std::optional<qint64> anchorSeq,
                                             std::optional<std::pair<qint64, QString>> anchorTime,
                                             int count, const QList<int>& elemTypes)
{
    QVariantList values;
    QString sql = QStringLiteral("SELECT ") + kColumns +
                  QStringLiteral(" FROM im_messages WHERE ") + rangeClause(range, values);
    // Kept as a statement of its own so that the range's values are already in the list when the
    // type values are appended.
    sql += elemTypeClause(elemTypes, values);
    if (anchorSeq) {
        sql += QStringLiteral(" AND seq < ?");
        values << *anchorSeq;
    } else if (anchorTime) {
        // The client id breaks ties between messages of the same time. For the anchor (500, "b"),
        // a message at 499 passes, one at 500 with "a" passes, and "b" itself does not.
        sql += QStringLiteral(" AND (server_time < ? OR (server_time = ? AND client_id < ?))");
        values << anchorTime->first << anchorTime->first << ImSql::text(anchorTime->second);
    }
    sql += QStringLiteral(" ORDER BY seq DESC LIMIT ?");
    values << count;
    QList<StoredMessage> found;
    m_sql.each(sql, values, [&](const ImSql::Row& row) { found.append(readRow(row)); });
    return found;
}

// Returns the messages closest after the anchor, oldest first, which is the opposite order to
// olderThan. The range still applies, so an anchor below afterSeq does not reach messages before
// the range.
QList<StoredMessage> MessageStore::newerThan(const HistoryRange& range, qint64 anchorSeq, int count,
                                             const QList<int>& elemTypes)
{
    QVariantList values;
    QString sql = QStringLiteral("SELECT ") + kColumns +
                  QStringLiteral(" FROM im_messages WHERE ") + rangeClause(range, values) +
                  elemTypeClause(elemTypes, values) +
                  QStringLiteral(" AND seq > ? ORDER BY seq LIMIT ?");
    values << anchorSeq << count;
    QList<StoredMessage> found;
    m_sql.each(sql, values, [&](const ImSql::Row& row) { found.append(readRow(row)); });
    return found;
}

// Counts what lies above both readSeq and the range's lower bound: with readSeq 10 and afterSeq
// 15, counting begins at seq 16. The viewer's own messages, those flagged excluded_unread and
// recalled ones (status 6, as setRecalled writes it) do not count.
int MessageStore::countUnread(const HistoryRange& range, qint64 readSeq, const QString& viewer)
{
    QVariantList values;
    const QString sql =
        QStringLiteral("SELECT COUNT(*) FROM im_messages WHERE ") + rangeClause(range, values) +
        QStringLiteral(" AND seq > ? AND sender <> ? AND excluded_unread = 0 AND status <> 6 "
                       "AND elem_type <> 9");
    values << readSeq << viewer;
    return m_sql.scalar(sql, values).toInt();
}

// The row keeps its seq and content, so history reads still return it, now with the revoker. The
// status 6 written here is the value countUnread and search filter on; change them together.
void MessageStore::setRecalled(const QString& msgID, const QByteArray& revokerJson)
{
    m_sql.write(QStringLiteral("UPDATE im_messages SET status = 6, revoker_json = ? WHERE msg_id "
                               "= ?"),
                {QString::fromUtf8(revokerJson), msgID});
}

void MessageStore::setPeerRead(const QString& msgID)
{
    m_sql.write(QStringLiteral("UPDATE im_messages SET is_peer_read = 1 WHERE msg_id = ?"),
                {msgID});
}

// Returns the total number of receipts for the message, not whether this one was new. The count is
// taken after the insert so that it includes this reader.
qint64 MessageStore::addReceipt(const QString& msgID, const QString& reader)
{
    m_sql.write(QStringLiteral("INSERT OR IGNORE INTO im_receipts (msg_id, reader) VALUES (?, ?)"),
                {msgID, reader});
    return m_sql
        .scalar(QStringLiteral("SELECT COUNT(*) FROM im_receipts WHERE msg_id = ?"), {msgID})
        .toLongLong();
}

// The list position becomes idx, which merged sorts by to restore the order. An empty list writes
// no row, so merged cannot tell it from an unknown ref.
void MessageStore::putMerged(const QString& ref, const QString& rootMsgId,
                             const QList<QByteArray>& records)
{
    for (int index = 0; index < records.size(); ++index) {
        m_sql.write(QStringLiteral("INSERT OR REPLACE INTO im_merged (ref, idx, root_msg_id, "
                                   "record_json) VALUES (?, ?, ?, ?)"),
                    {ref, index, rootMsgId, QString::fromUtf8(records.at(index))});
    }
}

std::optional<QList<QByteArray>> MessageStore::merged(const QString& ref)
{
    QList<QByteArray> records;
    m_sql.each(QStringLiteral("SELECT record_json FROM im_merged WHERE ref = ? ORDER BY idx"),
               {ref}, [&](const ImSql::Row& row) { records.append(row.value(0).toByteArray()); });
    if (records.isEmpty()) {
        return std::nullopt;
    }
    return records;
}

// Gives one page of matches, newest first, and sets total to the number of matches across all
// pages. Recalled messages are left out.
QList<StoredMessage> MessageStore::search(const SearchQuery& query, int* total)
{
    // Without a range the WHERE clause would hold empty parentheses, which is not valid SQL.
    if (query.ranges.isEmpty()) {
        *total = 0;
        return {};
    }
    QVariantList values;
    QStringList ranges;
    for (const auto& range : query.ranges) {
        // Each range keeps its own bounds. Stream 7 after 0 and stream 9 from 20 to 50 give two
        // clauses and the values 7, 0, 9, 20, 50.
        ranges.append(rangeClause(range, values));
    }
    QString from = QStringLiteral(" FROM im_messages");
    // The outer parentheses matter: AND binds tighter than OR, so without them the filters added
    // below would apply to the last range only.
    QString where = QStringLiteral(" WHERE (") + ranges.join(QStringLiteral(" OR ")) +
                    QStringLiteral(") AND status <> 6");
    // The time window includes its start and excludes its end, so adjoining windows do not return
    // a message twice.
    if (query.from) {
        where += QStringLiteral(" AND server_time >= ?");
        values << *query.from;
    }
    if (query.to) {
        where += QStringLiteral(" AND server_time < ?");
        values << *query.to;
    }
    if (!query.elemTypes.isEmpty()) {
        QStringList marks;
        for (int type : query.elemTypes) {
            marks.append(QStringLiteral("?"));
            values << type;
        }
        where +=
            QStringLiteral(" AND elem_type IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    if (!query.senders.isEmpty()) {
        QStringList marks;
        for (const auto& sender : query.senders) {
            marks.append(QStringLiteral("?"));
            values << sender;
        }
        where +=
            QStringLiteral(" AND sender IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // Keywords match messages of type 1 only. This adds to the type filter above, so keywords
    // together with a type list lacking 1 find nothing.
    if (!query.keywords.isEmpty()) {
        // Texts are stored lower-cased with Qt's Unicode rules; so are the keywords.
        const auto keywords = ::im::TrigramSearch::plan(query.keywords, query.allKeywords);
        where += QStringLiteral(" AND elem_type = 1");
        // The plan splits the keywords into an expression for the text index and a list to test
        // one by one. Both conditions are joined with AND, so when both are filled a message must
        // pass both. The match value is appended first because its placeholder comes first.
        if (!keywords.match.isEmpty()) {
            // The text index's matches lead: without statistics the planner would walk the
            // streams' index instead and test every entry against them.
            from = QStringLiteral(" FROM im_messages NOT INDEXED");
            where += QStringLiteral(" AND rowid IN (SELECT rowid FROM im_messages_text WHERE "
                                    "im_messages_text MATCH ?)");
            values << keywords.match;
        }
        // instr looks for the plain substring, so characters such as % and _ have no special
        // meaning, as they would with LIKE. The parentheses around the joined tests keep an OR
        // list from escaping the other filters.
        if (!keywords.scanned.isEmpty()) {
            QStringList tests;
            for (const auto& keyword : keywords.scanned) {
                tests.append(QStringLiteral("instr(search_text, ?) > 0"));
                values << keyword;
            }
            where +=
                QStringLiteral(" AND (") +
                tests.join(query.allKeywords ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) +
                QLatin1Char(')');
        }
    }
    // The text depends on the number of ranges and filters: not worth a cached statement.
    // One pass over the matches gives the page and their count: a keyword of fewer than three
    // characters reads every message of the ranges, and a chat may hold a great many.
    QVariantList pageValues = values;
    // Added to a copy, because the count query below reuses the values and has no placeholders for
    // limit and offset.
    pageValues << query.limit << query.offset;
    QList<StoredMessage> found;
    *total = 0;
    // The window count is worked out before LIMIT and OFFSET apply. With 57 matches, limit 20 and
    // offset 40, the page has 17 rows and each carries 57.
    m_sql.eachOnce(QStringLiteral("SELECT ") + kColumns + QStringLiteral(", COUNT(*) OVER ()") +
                       from + where +
                       QStringLiteral(" ORDER BY server_time DESC, seq DESC LIMIT ? OFFSET ?"),
                   pageValues, [&](const ImSql::Row& row) {
                       found.append(readRow(row));
                       *total = row.value(kColumnCount).toInt();
                   });
    // With 57 matches and offset 60 the page is empty, and this second query still reports 57. An
    // empty page at offset 0 needs no second query and leaves total at 0.
    if (found.isEmpty() && query.offset > 0) {
        // A page past the end has no row to carry the count.
        *total = m_sql.scalarOnce(QStringLiteral("SELECT COUNT(*)") + from + where, values).toInt();
    }
    return found;
}

} // namespace localserver::im
