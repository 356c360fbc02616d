#pragma once

#include "im/im_result.h"
#include "im/message_record.h"
#include "im/message_search.h"
#include "im/search_records.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <optional>

namespace im {

// The messages this device has seen, sent or failed to send, for one application id and user,
// in an SQLite file (or in memory when no directory is given). It also keeps the resume marks.
class LocalMessageStore {
public:
    LocalMessageStore() = default;
    ~LocalMessageStore();
    LocalMessageStore(const LocalMessageStore&) = delete;
    LocalMessageStore& operator=(const LocalMessageStore&) = delete;

    // Opens the store of this user; records left "sending" by an earlier run become failed.
    ImResult<void> open(const QString& directory, qint64 appId, const QString& userId);
    void close();
    bool isOpen() const { return !m_connection.isEmpty(); }

    ImResult<void> put(const MessageRecord& message);
    ImResult<void> putAll(const QList<MessageRecord>& messages);
    ImResult<void> remove(const MessageRecord& message);
    // In the order asked; unknown ids are left out. An id names the message with that server id
    // when there is one, else the user's own send with that client id: a client id is chosen by
    // the sender, so a peer's message is never found by it.
    QList<MessageRecord> find(const QStringList& ids) const;
    std::optional<MessageRecord> findByServerId(const QString& msgID) const;
    // The user's own send with this client id: stored when the service has it, else the local copy.
    std::optional<MessageRecord> ownSend(const QString& clientId) const;
    bool hasServerId(const QString& msgID) const;
    // Failed local sends of a conversation with timestamps in [from, to] (either end optional).
    QList<MessageRecord> failedSends(const QString& conversationId, std::optional<qint64> from,
                                     std::optional<qint64> to) const;
    void markRecalled(const QString& msgID, const std::optional<UserProfile>& revoker);
    void markPeerRead(const QString& msgID);
    // Newest first, of the conversation (or of all when empty), in [from, to).
    QList<MessageRecord> scan(const QString& conversationId, std::optional<qint64> from,
                              std::optional<qint64> to) const;

    // The matches of `rules` (conversation, window, element types, senders, keywords, never
    // recalled), newest first: `pageSize` of them from `offset`, and how many match in all. The
    // store keeps each record's element type, sender and lower-cased text beside it, so the
    // search reads the index and decodes only the page.
    ImResult<SearchResult> search(const SearchParams& params, const MessageSearch& rules,
                                  int offset, int pageSize) const;

    qint64 mark(const QString& key) const;
    void setMark(const QString& key, qint64 value);

private:
    ImResult<void> exec(const QString& sql) const;
    // Brings a store written before the search columns or the text index existed up to date.
    ImResult<void> upgradeSchema();
    ImResult<void> addTextIndex();
    // Rows are keyed by the server id once there is one, so a peer's client id can never
    // stand in for another message; a local send is keyed by its client id until then.
    static QString keyOf(const MessageRecord& message);
    // A statement of fixed text, prepared once per open store and reused: every message a
    // session receives is stored, and preparing its statements took a good part of that.
    QSqlQuery& statement(const QString& sql) const;

    QString m_connection;
    mutable QHash<QString, QSqlQuery> m_statements;
};

} // namespace im
