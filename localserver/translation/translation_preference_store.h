#pragma once

#include <QString>

#include <optional>

namespace localserver {

class Database;
class ServerClock;

// Each user's translation language for the one-to-one chat with each peer.
class TranslationPreferenceStore {
public:
    TranslationPreferenceStore(Database& database, ServerClock& clock);

    void save(const QString& ownerId, const QString& peerId, const QString& targetLanguage);
    std::optional<QString> find(const QString& ownerId, const QString& peerId);

private:
    Database& m_database;
    ServerClock& m_clock;
};

} // namespace localserver
