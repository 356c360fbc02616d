#pragma once

#include "localserver/storage/file_record.h"

#include <optional>

namespace localserver {

class Database;
class ServerClock;

// The file records of the upload tickets.
class FileRecordStore {
public:
    FileRecordStore(Database& database, ServerClock& clock);

    // Gives the record its new, unguessable id and stores it.
    FileRecord create(FileRecord record);
    std::optional<FileRecord> find(const QString& id);
    // The newest record announced for an object key, uploaded or not.
    std::optional<FileRecord> newestForKey(const QString& objectKey);
    void markUploaded(const QString& id);

private:
    Database& m_database;
    ServerClock& m_clock;
};

} // namespace localserver
