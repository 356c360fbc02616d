/*
 * Keeps the upload tickets' file records in the table storage_files. create inserts a pending
 * record, find and newestForKey read records back through the shared column list and fromRow, and
 * markUploaded makes the one later change, to the status.
 */
#include "localserver/storage/file_record_store.h"

#include "localserver/core/database.h"
#include "localserver/core/iso_time.h"
#include "localserver/core/secret_tokens.h"
#include "localserver/core/server_clock.h"

namespace localserver {

namespace {

// fromRow reads these columns by position and create binds its values in the same order, so a
// change here has to be made in both.
const QString kColumns = QStringLiteral(
    "id, uploader, conversation_id, file_name, content_type, size_bytes, checksum, object_key, "
    "status");

// The query must already stand on a row, after a next() that answered true.
FileRecord fromRow(const QSqlQuery& row)
{
    FileRecord record;
    record.id = row.value(0).toString();
    record.uploader = row.value(1).toString();
    record.conversationId = row.value(2).toString();
    record.fileName = row.value(3).toString();
    record.contentType = row.value(4).toString();
    record.sizeBytes = row.value(5).toLongLong();
    record.checksum = row.value(6).toString();
    record.objectKey = row.value(7).toString();
    record.status = row.value(8).toString();
    return record;
}

} // namespace

FileRecordStore::FileRecordStore(Database& database, ServerClock& clock)
    : m_database(database)
    , m_clock(clock)
{}

FileRecord FileRecordStore::create(FileRecord record)
{
    // Any id or status the caller set is overwritten; the returned copy carries the new ones.
    record.id = QStringLiteral("f_") + SecretTokens::urlSafe(18);
    record.status = QStringLiteral("pending");
    m_database.exec(QStringLiteral("INSERT INTO storage_files (") + kColumns +
                        QStringLiteral(", created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {record.id, record.uploader, record.conversationId, record.fileName,
                     record.contentType, record.sizeBytes, record.checksum, record.objectKey,
                     record.status, toIsoTime(m_clock.now())});
    return record;
}

std::optional<FileRecord> FileRecordStore::find(const QString& id)
{
    QSqlQuery row = m_database.exec(QStringLiteral("SELECT ") + kColumns +
                                        QStringLiteral(" FROM storage_files WHERE id = ?"),
                                    {id});
    if (!row.next())
        return std::nullopt;
    return fromRow(row);
}

// Several tickets can share one object key, so the row with the highest rowid is taken; created_at
// could tie.
std::optional<FileRecord> FileRecordStore::newestForKey(const QString& objectKey)
{
    QSqlQuery row = m_database.exec(QStringLiteral("SELECT ") + kColumns +
                                        QStringLiteral(" FROM storage_files WHERE object_key = ? "
                                                       "ORDER BY rowid DESC LIMIT 1"),
                                    {objectKey});
    if (!row.next())
        return std::nullopt;
    return fromRow(row);
}

// An id without a row changes nothing, and marking twice leaves the same state.
void FileRecordStore::markUploaded(const QString& id)
{
    m_database.exec(QStringLiteral("UPDATE storage_files SET status = 'uploaded' WHERE id = ?"),
                    {id});
}

} // namespace localserver
