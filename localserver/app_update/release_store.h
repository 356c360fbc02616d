#pragma once

#include "localserver/app_update/release_record.h"

#include <QList>

#include <optional>

namespace localserver {

class Database;
class ServerClock;

// The releases table: every published release, the newest of a platform and channel being the
// one with the highest build (the latest published among equal builds).
class ReleaseStore {
public:
    ReleaseStore(Database& database, ServerClock& clock);

    ReleaseRecord publish(ReleaseRecord release);
    std::optional<ReleaseRecord> newest(const QString& platform, const QString& channel) const;
    std::optional<ReleaseRecord> find(const QString& platform, const QString& channel,
                                      qint64 build) const;
    QList<ReleaseRecord> all() const;
    bool remove(qint64 id);
    void clear();

private:
    Database& m_database;
    ServerClock& m_clock;
};

} // namespace localserver
