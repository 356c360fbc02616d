/*
 * Stores finished translations in the database and tracks, in memory, which ones are still being
 * produced. A producer holds the PendingMark from markPending while it works; isPending reports
 * true until the last mark for that message and language is destroyed. Marks share the counting
 * table through a weak pointer, so they may outlive the store.
 */
#include "localserver/translation/translation_result_store.h"

#include "localserver/core/database.h"
#include "localserver/core/iso_time.h"
#include "localserver/core/server_clock.h"
#include "localserver/translation/stand_in_translator.h"

namespace localserver {

TranslationResultStore::PendingMark::~PendingMark()
{
    // The table is gone after clearPending or the store's destruction, and a default-built or
    // moved-from mark never has one. In these cases there is nothing to release.
    const std::shared_ptr<QHash<QString, int>> pending = m_pending.lock();
    if (!pending) {
        return;
    }
    for (const QString& key : std::as_const(m_keys)) {
        auto it = pending->find(key);
        // Entries must be erased at zero because isPending only tests for the key's presence. With
        // two marks on one key the count goes 2, 1, and only the second release removes it.
        if (it != pending->end() && --it.value() <= 0) {
            pending->erase(it);
        }
    }
}

TranslationResultStore::TranslationResultStore(Database& database, ServerClock& clock)
    : m_database(database)
    , m_clock(clock)
{}

std::optional<StoredTranslation> TranslationResultStore::find(const QString& conversationKey,
                                                              const QString& messageId,
                                                              const QString& language)
{
    QSqlQuery query = m_database.exec(
        QStringLiteral("SELECT text, confidence, detected_lang FROM translation_results "
                       "WHERE conversation_key = ? AND message_id = ? AND language = ?"),
        {conversationKey, messageId, language});
    if (!query.next()) {
        return std::nullopt;
    }
    StoredTranslation stored{language, query.value(0).toString(), query.value(1).toDouble(), {}};
    // A NULL column stays an absent language instead of becoming an empty string.
    if (!query.value(2).isNull()) {
        stored.detectedLanguage = query.value(2).toString();
    }
    return stored;
}

void TranslationResultStore::save(const QString& conversationKey, const QString& messageId,
                                  const StandInTranslation& translation, bool replace)
{
    // On a conflict with the table's unique key, REPLACE lets the new row win and IGNORE keeps the
    // stored one without an error.
    const QString verb =
        replace ? QStringLiteral("INSERT OR REPLACE") : QStringLiteral("INSERT OR IGNORE");
    // The null variant keeps the string type, so an unknown language is bound as SQL NULL.
    const QVariant detected = translation.detectedLanguage
                                  ? QVariant(*translation.detectedLanguage)
                                  : QVariant(QMetaType::fromType<QString>());
    // One transaction covers the loop, so that the languages of a message become visible together.
    Transaction transaction(m_database);
    for (const StandInText& text : translation.texts) {
        m_database.execWrite(
            verb + QStringLiteral(" INTO translation_results (conversation_key, message_id, "
                                  "language, text, confidence, detected_lang, created_at) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {conversationKey, messageId, text.language, text.text, text.confidence, detected,
             toIsoTime(m_clock.now())});
    }
    transaction.commit();
}

TranslationResultStore::PendingMark
TranslationResultStore::markPending(const QString& conversationKey, const QString& messageId,
                                    const QStringList& languages)
{
    PendingMark mark;
    mark.m_pending = m_pending;
    for (const QString& language : languages) {
        const QString key = pendingKey(conversationKey, messageId, language);
        // The first use of a key inserts 0 before the increment, giving 1.
        ++(*m_pending)[key];
        mark.m_keys.append(key);
    }
    return mark;
}

bool TranslationResultStore::isPending(const QString& conversationKey, const QString& messageId,
                                       const QString& language) const
{
    return m_pending->contains(pendingKey(conversationKey, messageId, language));
}

void TranslationResultStore::clearPending()
{
    // Marks still held by running streams keep pointing at the old table and expire with it.
    m_pending = std::make_shared<QHash<QString, int>>();
}

QString TranslationResultStore::pendingKey(const QString& conversationKey, const QString& messageId,
                                           const QString& language)
{
    // The separators keep the parts apart: without them ("a", "bc") and ("ab", "c") would share a
    // key.
    return conversationKey + u'\n' + messageId + u'\n' + language;
}

} // namespace localserver
