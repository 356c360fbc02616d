/*
 * Keeps messages and named integer marks in an SQLite database, one connection per open store.
 * open() creates or upgrades the schema; after that, message writes go through putAll() and reads
 * decode the stored JSON back into records. The JSON holds the whole message, while the other
 * columns repeat the parts that queries filter and sort on. An empty m_connection is the closed
 * state: writes then report an error or do nothing, and reads come back empty or 0. search()
 * relies on a text index that triggers keep in step with the rows.
 */
#include "im/local_message_store.h"

#include "im/im_codes.h"
#include "im/message_json.h"
#include "im/trigram_search.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace im {

namespace {

// Database failures share one code; the text, "what: driver message", tells them apart.
ImResult<void> storeError(const QString& what, const QSqlError& error)
{
    return ImResult<void>::failure(code::kLocalStoreError,
                                   QStringLiteral("%1: %2").arg(what, error.text()));
}

// Bytes that are not a JSON object turn into an empty object here. A row that messageFromJson
// cannot decode yields a default record, not an error, so one such row does not end a walk over
// many.
MessageRecord decodeRow(const QByteArray& json)
{
    const auto result = messageFromJson(QJsonDocument::fromJson(json).object());
    return result.data.value_or(MessageRecord{});
}

// Older stores lack the search columns (version 0) or the text index (version 1).
constexpr int kSearchColumnsVersion = 1;
// Raise this with each new schema step; upgradeSchema() compares the version found in the store
// with these constants to choose the steps to run.
constexpr int kTextIndexVersion = 2;
// SQLite refuses statements with more bound values than this (its oldest default).
constexpr qsizetype kMaxBoundValues = 999;

// The text a keyword search looks in: a text element's text, lower-cased as keywords are; none
// for every other element, which no keyword matches.
QVariant searchTextOf(const MessageRecord& message)
{
    const auto* text = message.elem<TextElem>();
    // A null variant is stored as NULL, which the index triggers skip and for which instr() does
    // not give a match.
    return text != nullptr ? QVariant(MessageSearch::normalized(text->text))
                           : QVariant(QMetaType::fromType<QString>());
}

// Binds elem_type, sender and search_text, in that order, by position. Both callers rely on it:
// the INSERT lists these three last and the upgrade's UPDATE lists them first, before its key.
void bindSearchColumns(QSqlQuery& query, const MessageRecord& message)
{
    query.addBindValue(static_cast<int>(message.elemType));
    query.addBindValue(message.sender.isNull() ? QStringLiteral("") : message.sender);
    query.addBindValue(searchTextOf(message));
}

// Gives "?,?,?" for 3. A count of 0 gives an empty text, so search() adds an IN clause only for
// lists with entries.
QString placeholders(qsizetype count)
{
    QStringList marks;
    marks.fill(QStringLiteral("?"), count);
    return marks.join(u',');
}

} // namespace

LocalMessageStore::~LocalMessageStore()
{
    close();
}

ImResult<void> LocalMessageStore::open(const QString& directory, qint64 appId,
                                       const QString& userId)
{
    close();
    // Qt keeps connections in one process-wide registry by name; a random name keeps two stores
    // from replacing each other's connection.
    const QString name =
        QStringLiteral("im-local-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    if (directory.isEmpty()) {
        // Such a database lives only as long as its connection, so close() loses its content.
        db.setDatabaseName(QStringLiteral(":memory:"));
    } else {
        // User ids are opaque text: the file name carries a digest, never the id itself.
        const QByteArray digest =
            QCryptographicHash::hash(userId.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
        QDir().mkpath(directory);
        db.setDatabaseName(QDir(directory).filePath(
            QStringLiteral("im_store_%1_%2.sqlite").arg(appId).arg(QString::fromLatin1(digest))));
    }
    if (!db.open()) {
        const auto error =
            storeError(QStringLiteral("cannot open the local message store"), db.lastError());
        // The handle must let go before removeDatabase(), which otherwise warns that the
        // connection is still in use. m_connection is not set yet, so the object stays closed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return error;
    }
    m_connection = name;
    // IF NOT EXISTS leaves an existing table with the columns it was made with, so an older store
    // still lacks the search columns after this loop; upgradeSchema() must run before anything
    // uses them. In WAL mode, synchronous=NORMAL can lose the last commits on power loss but does
    // not corrupt the database.
    for (const auto* sql : {
             "PRAGMA journal_mode=WAL",
             "PRAGMA synchronous=NORMAL",
             "CREATE TABLE IF NOT EXISTS messages (key TEXT PRIMARY KEY, id TEXT NOT NULL, msg_id "
             "TEXT, conv_id TEXT NOT NULL, seq INTEGER NOT NULL, timestamp INTEGER NOT NULL, "
             "status INTEGER NOT NULL, json BLOB NOT NULL, elem_type INTEGER NOT NULL DEFAULT 0, "
             "sender TEXT NOT NULL DEFAULT '', search_text TEXT)",
             "CREATE INDEX IF NOT EXISTS messages_id ON messages(id)",
             "CREATE TABLE IF NOT EXISTS marks (key TEXT PRIMARY KEY, value INTEGER NOT NULL)",
         }) {
        if (auto result = exec(QString::fromLatin1(sql)); !result.ok()) {
            close();
            return result;
        }
    }
    if (auto upgraded = upgradeSchema(); !upgraded.ok()) {
        close();
        return upgraded;
    }
    // Nothing is in flight when the store opens: what an earlier run left sending has failed.
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.exec(QStringLiteral("SELECT json FROM messages WHERE status = %1")
                   .arg(static_cast<int>(MessageStatus::Sending)));
    // Gathered first and written after the walk, so no row changes while the cursor is still
    // reading.
    QList<MessageRecord> stale;
    while (query.next()) {
        MessageRecord record = decodeRow(query.value(0).toByteArray());
        record.status = MessageStatus::SendFailed;
        stale.append(record);
    }
    putAll(stale);
    return ImResult<void>::success();
}

// Prepares each SQL text once and hands out the same query object for it afterwards. The caller
// binds its values in order and finishes reading before asking for the same text again, since the
// next call ends a result still being read. The reference dies with close(), which clears the
// cache.
QSqlQuery& LocalMessageStore::statement(const QString& sql) const
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        QSqlQuery query(QSqlDatabase::database(m_connection));
        query.prepare(sql);
        it = m_statements.insert(sql, query);
    }
    it->finish();
    return *it;
}

void LocalMessageStore::close()
{
    // The cached queries use the connection, so they go first; a live query would leave
    // removeDatabase() with a connection in use.
    m_statements.clear();
    if (m_connection.isEmpty()) {
        return;
    }
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
}

ImResult<void> LocalMessageStore::exec(const QString& sql) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    if (!query.exec(sql)) {
        return storeError(QStringLiteral("local message store"), query.lastError());
    }
    return ImResult<void>::success();
}

// Brings a store to the current version one step at a time: 0 runs both steps, 1 only the text
// index, 2 neither. Each step commits its own new version together with its changes, so a failed
// step leaves the earlier version in place and the next open() tries it again.
ImResult<void> LocalMessageStore::upgradeSchema()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        return storeError(QStringLiteral("cannot read the store's version"), query.lastError());
    }
    const int version = query.value(0).toInt();
    if (version < kSearchColumnsVersion) {
        QStringList columns;
        query.exec(QStringLiteral("PRAGMA table_info(messages)"));
        while (query.next()) {
            columns.append(query.value(1).toString());
        }
        db.transaction();
        QStringList steps;
        // A new database is at version 0 too, but open() has just created its table with all
        // columns, and adding one twice would fail.
        if (!columns.contains(QStringLiteral("search_text"))) {
            steps = {
                QStringLiteral(
                    "ALTER TABLE messages ADD COLUMN elem_type INTEGER NOT NULL DEFAULT 0"),
                QStringLiteral("ALTER TABLE messages ADD COLUMN sender TEXT NOT NULL DEFAULT ''"),
                QStringLiteral("ALTER TABLE messages ADD COLUMN search_text TEXT"),
            };
        }
        // The conversation index below covers what this one served.
        steps.append(QStringLiteral("DROP INDEX IF EXISTS messages_conv_time"));
        for (const auto& sql : std::as_const(steps)) {
            if (!query.exec(sql)) {
                const auto error =
                    storeError(QStringLiteral("cannot upgrade the store"), query.lastError());
                db.rollback();
                return error;
            }
        }
        // Fills the search columns of older rows from their JSON; in a new store there are no rows
        // to visit.
        QSqlQuery rows(db);
        rows.setForwardOnly(true);
        rows.exec(QStringLiteral("SELECT key, json FROM messages"));
        QSqlQuery update(db);
        update.prepare(QStringLiteral(
            "UPDATE messages SET elem_type = ?, sender = ?, search_text = ? WHERE key = ?"));
        while (rows.next()) {
            bindSearchColumns(update, decodeRow(rows.value(1).toByteArray()));
            update.addBindValue(rows.value(0));
            if (!update.exec()) {
                const auto error =
                    storeError(QStringLiteral("cannot upgrade a message"), update.lastError());
                db.rollback();
                return error;
            }
        }
        // user_version is part of the database file and rolls back with the transaction.
        if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSearchColumnsVersion)) ||
            !db.commit()) {
            const auto error =
                storeError(QStringLiteral("cannot upgrade the store"), db.lastError());
            db.rollback();
            return error;
        }
    }
    if (version < kTextIndexVersion) {
        if (auto indexed = addTextIndex(); !indexed.ok()) {
            return indexed;
        }
    }
    // Both carry every searched column, so a search reads only the index until its page.
    for (const auto* sql : {
             "CREATE INDEX IF NOT EXISTS messages_conv_search ON messages(conv_id, timestamp, "
             "seq, status, elem_type, sender, search_text)",
             "CREATE INDEX IF NOT EXISTS messages_time_search ON messages(timestamp, seq, status, "
             "elem_type, sender, search_text, conv_id)",
         }) {
        if (auto result = exec(QString::fromLatin1(sql)); !result.ok()) {
            return result;
        }
    }
    return ImResult<void>::success();
}

// Indexes the texts already stored and sets up triggers for later ones. The index holds no copy of
// the texts: content='messages' ties its entries to rows by rowid, and to take one out it must be
// told the exact old text, hence old.search_text in the delete and update triggers. As messages
// has no INTEGER PRIMARY KEY, a VACUUM may renumber its rowids, and the index would have to be
// rebuilt after one.
ImResult<void> LocalMessageStore::addTextIndex()
{
    // Keyword searches read the texts' trigrams instead of every text of the window. The index
    // follows the rows in the statement that writes them, so it is committed with the message;
    // rows are updated in place (never replaced), so their updates reach it too.
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QSqlQuery query(db);
    db.transaction();
    for (const auto* sql : {
             "CREATE VIRTUAL TABLE messages_text USING fts5(search_text, content='messages', "
             "tokenize='trigram case_sensitive 1')",
             "INSERT INTO messages_text (rowid, search_text) SELECT rowid, search_text FROM "
             "messages WHERE search_text IS NOT NULL",
             "CREATE TRIGGER messages_text_insert AFTER INSERT ON messages WHEN new.search_text "
             "IS NOT NULL BEGIN INSERT INTO messages_text (rowid, search_text) VALUES "
             "(new.rowid, new.search_text); END",
             "CREATE TRIGGER messages_text_delete AFTER DELETE ON messages WHEN old.search_text "
             "IS NOT NULL BEGIN INSERT INTO messages_text (messages_text, rowid, search_text) "
             "VALUES ('delete', old.rowid, old.search_text); END",
             "CREATE TRIGGER messages_text_update AFTER UPDATE OF search_text ON messages BEGIN "
             "INSERT INTO messages_text (messages_text, rowid, search_text) SELECT 'delete', "
             "old.rowid, old.search_text WHERE old.search_text IS NOT NULL; INSERT INTO "
             "messages_text (rowid, search_text) SELECT new.rowid, new.search_text WHERE "
             "new.search_text IS NOT NULL; END",
         }) {
        if (!query.exec(QString::fromLatin1(sql))) {
            const auto error =
                storeError(QStringLiteral("cannot index the store's texts"), query.lastError());
            db.rollback();
            return error;
        }
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(kTextIndexVersion)) ||
        !db.commit()) {
        const auto error =
            storeError(QStringLiteral("cannot index the store's texts"), db.lastError());
        db.rollback();
        return error;
    }
    return ImResult<void>::success();
}

ImResult<void> LocalMessageStore::put(const MessageRecord& message)
{
    return putAll({message});
}

// Writes the whole list in one transaction: either every record with an id is stored or, on a
// failure, none. Records without either id are skipped, as they have nothing to form a key from,
// and an empty list succeeds. Of two records with the same key the later one wins.
ImResult<void> LocalMessageStore::putAll(const QList<MessageRecord>& messages)
{
    if (m_connection.isEmpty()) {
        return ImResult<void>::failure(code::kLocalStoreError,
                                       QStringLiteral("the local message store is closed"));
    }
    if (messages.isEmpty()) {
        return ImResult<void>::success();
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    db.transaction();
    // The upsert keeps the row's rowid and fires the update trigger. INSERT OR REPLACE would
    // delete the old row, without firing the delete trigger unless recursive_triggers is on, and
    // leave its entry in the text index.
    QSqlQuery& query = statement(QStringLiteral(
        "INSERT INTO messages (key, id, msg_id, conv_id, seq, timestamp, status, json, elem_type, "
        "sender, search_text) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (key) DO "
        "UPDATE SET id = excluded.id, msg_id = excluded.msg_id, conv_id = excluded.conv_id, seq "
        "= excluded.seq, timestamp = excluded.timestamp, status = excluded.status, json = "
        "excluded.json, elem_type = excluded.elem_type, sender = excluded.sender, search_text "
        "= excluded.search_text"));
    QSqlQuery& dropLocal = statement(QStringLiteral("DELETE FROM messages WHERE key = ?"));
    for (const auto& message : messages) {
        if (message.id.isEmpty() && message.msgID.isEmpty()) {
            continue;
        }
        // An own message with id "a1" first sits under "L:a1"; once it has the server id "m7" it
        // is written as "S:m7", and without this delete it would be stored twice.
        if (!message.msgID.isEmpty() && message.isSelf && !message.id.isEmpty()) {
            // The local copy of an own send gives way to the stored one.
            dropLocal.addBindValue(QString(QStringLiteral("L:") + message.id));
            dropLocal.exec();
        }
        query.addBindValue(keyOf(message));
        // A record the service sent without a client id binds no NULL, which the column refuses
        // and which would throw the whole batch away.
        query.addBindValue(message.id.isNull() ? QStringLiteral("") : message.id);
        query.addBindValue(message.msgID.isEmpty() ? QVariant() : QVariant(message.msgID));
        query.addBindValue(message.conversationId());
        query.addBindValue(message.seqNumber());
        query.addBindValue(message.timestamp);
        query.addBindValue(static_cast<int>(message.status));
        // The row's columns and this JSON come from the same record, so a change to either belongs
        // in a new put(), not in an UPDATE of one column.
        query.addBindValue(QJsonDocument(messageToJson(message)).toJson(QJsonDocument::Compact));
        bindSearchColumns(query, message);
        if (!query.exec()) {
            const auto error =
                storeError(QStringLiteral("cannot store a message"), query.lastError());
            db.rollback();
            return error;
        }
    }
    if (!db.commit()) {
        return storeError(QStringLiteral("cannot store messages"), db.lastError());
    }
    return ImResult<void>::success();
}

// The prefixes keep server ids and client ids apart, so equal texts of the two kinds do not
// collide. A message changes its key when it gets its server id.
QString LocalMessageStore::keyOf(const MessageRecord& message)
{
    return message.msgID.isEmpty() ? QStringLiteral("L:") + message.id
                                   : QStringLiteral("S:") + message.msgID;
}

// Deletes only the row under the record's present key; a key that is not stored still counts as
// success.
ImResult<void> LocalMessageStore::remove(const MessageRecord& message)
{
    if (m_connection.isEmpty()) {
        return ImResult<void>::failure(code::kLocalStoreError,
                                       QStringLiteral("the local message store is closed"));
    }
    QSqlQuery& query = statement(QStringLiteral("DELETE FROM messages WHERE key = ?"));
    query.addBindValue(keyOf(message));
    if (!query.exec()) {
        return storeError(QStringLiteral("cannot delete a message"), query.lastError());
    }
    return ImResult<void>::success();
}

// Takes each id as a server id first and then as the client id of an own message. Unknown ids are
// left out, so the result can be shorter than the list and must not be matched to it by position.
QList<MessageRecord> LocalMessageStore::find(const QStringList& ids) const
{
    QList<MessageRecord> found;
    for (const auto& id : ids) {
        if (auto record = findByServerId(id)) {
            found.append(*record);
        } else if (auto own = ownSend(id)) {
            found.append(*own);
        }
    }
    return found;
}

std::optional<MessageRecord> LocalMessageStore::findByServerId(const QString& msgID) const
{
    if (m_connection.isEmpty() || msgID.isEmpty()) {
        return std::nullopt;
    }
    QSqlQuery& query = statement(QStringLiteral("SELECT json FROM messages WHERE key = ?"));
    query.addBindValue(QString(QStringLiteral("S:") + msgID));
    if (query.exec() && query.next()) {
        return decodeRow(query.value(0).toByteArray());
    }
    return std::nullopt;
}

std::optional<MessageRecord> LocalMessageStore::ownSend(const QString& clientId) const
{
    if (m_connection.isEmpty() || clientId.isEmpty()) {
        return std::nullopt;
    }
    QSqlQuery query(QSqlDatabase::database(m_connection));
    // Stored rows ("S:") sort before the local copy ("L:"); peers' rows with this id are skipped.
    query.prepare(QStringLiteral("SELECT json FROM messages WHERE id = ? ORDER BY key DESC"));
    query.addBindValue(clientId);
    if (query.exec()) {
        while (query.next()) {
            MessageRecord record = decodeRow(query.value(0).toByteArray());
            // isSelf has no column of its own, so each candidate must be decoded to test it.
            if (record.isSelf) {
                return record;
            }
        }
    }
    return std::nullopt;
}

bool LocalMessageStore::hasServerId(const QString& msgID) const
{
    if (m_connection.isEmpty() || msgID.isEmpty()) {
        return false;
    }
    QSqlQuery& query = statement(QStringLiteral("SELECT 1 FROM messages WHERE key = ?"));
    query.addBindValue(QString(QStringLiteral("S:") + msgID));
    return query.exec() && query.next();
}

// Oldest first, with both ends of the window included, unlike scan(), which leaves out its upper
// end.
QList<MessageRecord> LocalMessageStore::failedSends(const QString& conversationId,
                                                    std::optional<qint64> from,
                                                    std::optional<qint64> to) const
{
    QList<MessageRecord> failed;
    if (m_connection.isEmpty()) {
        return failed;
    }
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral(
        "SELECT json FROM messages WHERE conv_id = ? AND status = ? AND timestamp >= ? "
        "AND timestamp <= ? ORDER BY timestamp, id"));
    query.addBindValue(conversationId);
    query.addBindValue(static_cast<int>(MessageStatus::SendFailed));
    // A missing bound becomes the extreme 64-bit value, so one statement serves bounded and open
    // windows.
    query.addBindValue(from.value_or(std::numeric_limits<qint64>::min()));
    query.addBindValue(to.value_or(std::numeric_limits<qint64>::max()));
    if (query.exec()) {
        while (query.next()) {
            failed.append(decodeRow(query.value(0).toByteArray()));
        }
    }
    return failed;
}

// Rewrites the whole record with the new status; an unknown id changes nothing. A text stays in
// the row and in the index, and it is the status test in scan() and search() that keeps recalled
// messages out.
void LocalMessageStore::markRecalled(const QString& msgID,
                                     const std::optional<UserProfile>& revoker)
{
    if (auto record = findByServerId(msgID)) {
        record->status = MessageStatus::Recalled;
        record->revoker = revoker;
        put(*record);
    }
}

void LocalMessageStore::markPeerRead(const QString& msgID)
{
    if (auto record = findByServerId(msgID)) {
        record->isPeerRead = true;
        put(*record);
    }
}

// Newest first, from inclusive and to exclusive, without recalled messages; an empty
// conversationId takes every conversation. Each match is decoded and held in memory.
QList<MessageRecord> LocalMessageStore::scan(const QString& conversationId,
                                             std::optional<qint64> from,
                                             std::optional<qint64> to) const
{
    QList<MessageRecord> records;
    if (m_connection.isEmpty()) {
        return records;
    }
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.setForwardOnly(true);
    QString sql = QStringLiteral(
        "SELECT json FROM messages WHERE timestamp >= ? AND timestamp < ? AND status != ?");
    if (!conversationId.isEmpty()) {
        sql += QStringLiteral(" AND conv_id = ?");
    }
    sql += QStringLiteral(" ORDER BY timestamp DESC, seq DESC");
    query.prepare(sql);
    query.addBindValue(from.value_or(std::numeric_limits<qint64>::min()));
    query.addBindValue(to.value_or(std::numeric_limits<qint64>::max()));
    query.addBindValue(static_cast<int>(MessageStatus::Recalled));
    if (!conversationId.isEmpty()) {
        query.addBindValue(conversationId);
    }
    if (query.exec()) {
        while (query.next()) {
            records.append(decodeRow(query.value(0).toByteArray()));
        }
    }
    return records;
}

// Builds one WHERE clause and one list of values, in step with each other, and uses them twice:
// first to count the matches, then to fetch the page's rowids. Only the page's messages are then
// decoded. With 50 matches, offset 40 and pageSize 20, the page holds the last 10 and the total
// stays 50. A closed store answers with an empty page, not an error.
ImResult<SearchResult> LocalMessageStore::search(const SearchParams& params,
                                                 const MessageSearch& rules, int offset,
                                                 int pageSize) const
{
    using Result = ImResult<SearchResult>;
    if (m_connection.isEmpty()) {
        return Result::success(MessageSearch::page({}, 0, offset, pageSize));
    }
    QList<int> types;
    for (int type : params.elemTypes) {
        if (!types.contains(type)) {
            types.append(type);
        }
    }
    const QStringList& senders = params.senderUserIds;
    const QStringList& keywords = rules.keywords();
    // The 6 are the window's two ends, the status, the conversation, the limit and the offset: 993
    // terms still go into one statement, 994 take the scan.
    if (types.size() + senders.size() + keywords.size() + 6 > kMaxBoundValues) {
        // More terms than one statement binds: test every record of the window instead.
        QList<MessageRecord> matches;
        for (const auto& record :
             scan(params.conversationID, rules.windowStart(), rules.windowEnd())) {
            if (rules.matches(record)) {
                matches.append(record);
            }
        }
        return Result::success(MessageSearch::page(
            matches.mid(offset, pageSize), static_cast<int>(matches.size()), offset, pageSize));
    }

    QString where = QStringLiteral("timestamp >= ? AND timestamp < ? AND status != ?");
    QVariantList values{rules.windowStart().value_or(std::numeric_limits<qint64>::min()),
                        rules.windowEnd().value_or(std::numeric_limits<qint64>::max()),
                        static_cast<int>(MessageStatus::Recalled)};
    if (!params.conversationID.isEmpty()) {
        where += QStringLiteral(" AND conv_id = ?");
        values.append(params.conversationID);
    }
    if (!types.isEmpty()) {
        where += QStringLiteral(" AND elem_type IN (%1)").arg(placeholders(types.size()));
        for (int type : std::as_const(types)) {
            values.append(type);
        }
    }
    if (!senders.isEmpty()) {
        where += QStringLiteral(" AND sender IN (%1)").arg(placeholders(senders.size()));
        for (const auto& sender : senders) {
            values.append(sender);
        }
    }
    // The text index's matches lead when it answers: without statistics the planner would walk
    // the conversation's index instead and test every entry against them.
    QString from = QStringLiteral("messages");
    if (!keywords.isEmpty()) {
        const auto search = TrigramSearch::plan(keywords, rules.allKeywords());
        if (!search.match.isEmpty()) {
            // NOT INDEXED bars the table's named indexes but still allows lookup by rowid, which
            // is how the matches arrive.
            from = QStringLiteral("messages NOT INDEXED");
            where += QStringLiteral(" AND rowid IN (SELECT rowid FROM messages_text WHERE "
                                    "messages_text MATCH ?)");
            values.append(search.match);
        }
        // The clauses for the index and the scan are joined with AND, so when plan() fills both, a
        // row has to meet both.
        if (!search.scanned.isEmpty()) {
            // instr() compares exactly: no LIKE wildcards, and case is settled by the stored
            // lower-cased text.
            QStringList terms;
            for (const auto& keyword : search.scanned) {
                terms.append(QStringLiteral("instr(search_text, ?) > 0"));
                values.append(keyword);
            }
            where += QStringLiteral(" AND (%1)")
                         .arg(terms.join(rules.allKeywords() ? QStringLiteral(" AND ")
                                                             : QStringLiteral(" OR ")));
        }
    }

    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QSqlQuery count(db);
    count.prepare(QStringLiteral("SELECT count(*) FROM ") + from + QStringLiteral(" WHERE ") +
                  where);
    for (const auto& value : std::as_const(values)) {
        count.addBindValue(value);
    }
    if (!count.exec() || !count.next()) {
        return Result::failure(code::kLocalStoreError,
                               QStringLiteral("cannot search: %1").arg(count.lastError().text()));
    }
    // Capped at 1073741824 so that the 64-bit count fits the int total.
    const int total = static_cast<int>(qMin<qint64>(count.value(0).toLongLong(), 1 << 30));

    QList<MessageRecord> page;
    if (offset < total) {
        QSqlQuery rows(db);
        rows.setForwardOnly(true);
        rows.prepare(QStringLiteral("SELECT rowid FROM ") + from + QStringLiteral(" WHERE ") +
                     where + QStringLiteral(" ORDER BY timestamp DESC, seq DESC LIMIT ? OFFSET ?"));
        for (const auto& value : std::as_const(values)) {
            rows.addBindValue(value);
        }
        rows.addBindValue(pageSize);
        rows.addBindValue(offset);
        if (!rows.exec()) {
            return Result::failure(
                code::kLocalStoreError,
                QStringLiteral("cannot search: %1").arg(rows.lastError().text()));
        }
        QSqlQuery json(db);
        json.prepare(QStringLiteral("SELECT json FROM messages WHERE rowid = ?"));
        while (rows.next()) {
            json.addBindValue(rows.value(0));
            if (json.exec() && json.next()) {
                page.append(decodeRow(json.value(0).toByteArray()));
            }
        }
    }
    return Result::success(MessageSearch::page(page, total, offset, pageSize));
}

// A key that was not set, a closed store and a failed query all read as 0, so a stored 0 cannot be
// told from no mark.
qint64 LocalMessageStore::mark(const QString& key) const
{
    if (m_connection.isEmpty()) {
        return 0;
    }
    QSqlQuery& query = statement(QStringLiteral("SELECT value FROM marks WHERE key = ?"));
    query.addBindValue(key);
    return query.exec() && query.next() ? query.value(0).toLongLong() : 0;
}

// Overwrites the earlier value, even with a smaller one; on a closed store it does nothing.
// REPLACE suits this table, which has no triggers to miss.
void LocalMessageStore::setMark(const QString& key, qint64 value)
{
    if (m_connection.isEmpty()) {
        return;
    }
    QSqlQuery& query =
        statement(QStringLiteral("INSERT OR REPLACE INTO marks (key, value) VALUES (?, ?)"));
    query.addBindValue(key);
    query.addBindValue(value);
    query.exec();
}

} // namespace im
