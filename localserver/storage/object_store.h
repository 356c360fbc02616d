#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QFile;

namespace localserver {

class Database;
class ServerClock;

// The stored objects: one row per object key in the database, the bytes in a file of the data
// directory's "objects" folder under a name the server draws itself, so no key or file name a
// client sends ever becomes part of a path. `put` returns only once the bytes and the row are on
// disk: the file is synced before it is renamed into place, and the folder after.
class ObjectStore {
public:
    struct Object {
        QString contentType;
        qint64 sizeBytes = 0;
        QString checksum;
        // Opened for reading; served piece by piece, never read whole.
        std::shared_ptr<QFile> file;
    };

    ObjectStore(Database& database, ServerClock& clock, QString directory);

    bool exists(const QString& objectKey);
    // False when the key is already stored (the first object stays); throws std::runtime_error
    // when the bytes cannot be written.
    bool put(const QString& objectKey, const QByteArray& bytes, const QString& contentType,
             const QString& checksum);
    std::optional<Object> get(const QString& objectKey);
    // Removes every object file (the rows go with a data reset).
    void removeAllFiles();

private:
    QString writeDurably(const QByteArray& bytes);

    Database& m_database;
    ServerClock& m_clock;
    QString m_directory;
};

} // namespace localserver
