/*
 * Keeps one translation language per (owner, peer) pair in the translation_preferences table,
 * stamped with the server clock. The pair is ordered, so the two sides of a chat have separate
 * rows, and callers must pass the user who made the choice as the owner.
 */
#include "localserver/translation/translation_preference_store.h"

#include "localserver/core/database.h"
#include "localserver/core/iso_time.h"
#include "localserver/core/server_clock.h"

namespace localserver {

TranslationPreferenceStore::TranslationPreferenceStore(Database& database, ServerClock& clock)
    : m_database(database)
    , m_clock(clock)
{}

void TranslationPreferenceStore::save(const QString& ownerId, const QString& peerId,
                                      const QString& targetLanguage)
{
    // The upsert relies on a uniqueness constraint over (owner_id, peer_id). A second save for the
    // pair changes the language and time in place, so find has a single row to read.
    m_database.execWrite(
        QStringLiteral("INSERT INTO translation_preferences (owner_id, peer_id, target_language, "
                       "updated_at) VALUES (?, ?, ?, ?) ON CONFLICT (owner_id, peer_id) DO UPDATE "
                       "SET target_language = excluded.target_language, "
                       "updated_at = excluded.updated_at"),
        {ownerId, peerId, targetLanguage, toIsoTime(m_clock.now())});
}

std::optional<QString> TranslationPreferenceStore::find(const QString& ownerId,
                                                        const QString& peerId)
{
    QSqlQuery query = m_database.exec(QStringLiteral("SELECT target_language FROM "
                                                     "translation_preferences WHERE owner_id = ? "
                                                     "AND peer_id = ?"),
                                      {ownerId, peerId});
    if (!query.next()) {
        return std::nullopt;
    }
    return query.value(0).toString();
}

} // namespace localserver
