/*
 * Keeps object bytes in files with drawn names and maps object keys to them through database rows.
 * Storing writes and syncs the file first and inserts the row last, so a row is not added for
 * bytes that failed to reach the disk. Reading goes the other way, from the row to an open file. A
 * stored key is not overwritten.
 */
#include "localserver/storage/object_store.h"

#include "localserver/core/database.h"
#include "localserver/core/iso_time.h"
#include "localserver/core/secret_tokens.h"
#include "localserver/core/server_clock.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace localserver {

namespace {

// The flags let the same helper open a directory, whose entries need their own sync. The
// descriptor is closed before the result is judged, so a failed sync does not leak it.
void syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path.toStdString() + " to sync it");
    const int result = ::fsync(fd);
    ::close(fd);
    if (result != 0)
        throw std::runtime_error("cannot sync " + path.toStdString());
}

} // namespace

ObjectStore::ObjectStore(Database& database, ServerClock& clock, QString directory)
    : m_database(database)
    , m_clock(clock)
    , m_directory(std::move(directory))
{}

bool ObjectStore::exists(const QString& objectKey)
{
    return m_database
        .exec(QStringLiteral("SELECT 1 FROM storage_objects WHERE object_key = ?"), {objectKey})
        .next();
}

// Returns the bare file name, which put records as blob_name; the directory is joined again on
// each use. mkpath also succeeds when the directory exists, and it brings the directory back after
// removeAllFiles.
QString ObjectStore::writeDurably(const QByteArray& bytes)
{
    if (!QDir().mkpath(m_directory))
        throw std::runtime_error("cannot create " + m_directory.toStdString());
    const QString name = SecretTokens::urlSafe(18);
    const QString finalPath = m_directory + u'/' + name;
    const QString partPath = finalPath + QStringLiteral(".part");
    QFile file(partPath);
    // NewOnly makes the open fail if the name is taken, so an existing file is not truncated.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw std::runtime_error("cannot create an object file: " +
                                 file.errorString().toStdString());
    // flush hands QFile's own buffer to the system, and fsync then forces it to disk. Without the
    // flush, fsync could miss bytes still held in the process.
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        file.close();
        file.remove();
        throw std::runtime_error("cannot write an object file");
    }
    file.close();
    if (!QFile::rename(partPath, finalPath)) {
        QFile::remove(partPath);
        throw std::runtime_error("cannot move an object file into place");
    }
    // The rename changes the directory, not the file, so the directory must be synced for the new
    // name to survive a crash.
    syncPath(m_directory, O_RDONLY | O_DIRECTORY);
    return name;
}

bool ObjectStore::put(const QString& objectKey, const QByteArray& bytes, const QString& contentType,
                      const QString& checksum)
{
    if (exists(objectKey))
        return false;
    const QString name = writeDurably(bytes);
    try {
        m_database.exec(QStringLiteral("INSERT INTO storage_objects (object_key, blob_name, "
                                       "content_type, size_bytes, checksum, created_at) VALUES "
                                       "(?, ?, ?, ?, ?, ?)"),
                        {objectKey, name, contentType, qint64(bytes.size()), checksum,
                         toIsoTime(m_clock.now())});
    } catch (...) {
        // Without its row the file could no longer be found by any key, so it is removed before
        // the error goes on.
        QFile::remove(m_directory + u'/' + name);
        throw;
    }
    return true;
}

std::optional<ObjectStore::Object> ObjectStore::get(const QString& objectKey)
{
    QSqlQuery row =
        m_database.exec(QStringLiteral("SELECT blob_name, content_type, size_bytes, checksum FROM "
                                       "storage_objects WHERE object_key = ?"),
                        {objectKey});
    if (!row.next())
        return std::nullopt;
    auto file = std::make_shared<QFile>(m_directory + u'/' + row.value(0).toString());
    // An unknown key is an empty result, but a row whose file cannot be opened is an error,
    // because the two stores then disagree.
    if (!file->open(QIODevice::ReadOnly))
        throw std::runtime_error("a stored object's file is missing: " +
                                 file->errorString().toStdString());
    Object object;
    object.contentType = row.value(1).toString();
    object.sizeBytes = row.value(2).toLongLong();
    object.checksum = row.value(3).toString();
    object.file = std::move(file);
    return object;
}

void ObjectStore::removeAllFiles()
{
    QDir directory(m_directory);
    if (directory.exists())
        directory.removeRecursively();
}

} // namespace localserver
