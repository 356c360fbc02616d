#pragma once

#include "localserver/im/im_rows.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace localserver::im {

class ImSql;

// Message streams (one per one-to-one pair and per group), messages, the inner records of merged
// messages and group read receipts.
class MessageStore {
public:
    explicit MessageStore(ImSql& sql);

    // The stream of a one-to-one pair, made on first use.
    qint64 c2cStream(const QString& userA, const QString& userB);
    // The same without making it: 0 when the pair has no stream yet.
    qint64 existingC2cStream(const QString& userA, const QString& userB);
    qint64 newGroupStream(const QString& groupId);
    // Every one-to-one stream the user is part of.
    QList<qint64> c2cStreamsOf(const QString& userId);
    // Raises and answers the stream's sequence.
    qint64 nextSeq(qint64 streamId);
    qint64 lastSeq(qint64 streamId);
    // The highest sequence stored up to `time` (0 when none).
    qint64 lastSeqAtOrBefore(qint64 streamId, qint64 time);

    void insert(const StoredMessage& message);
    std::optional<StoredMessage> byMsgId(const QString& msgID);
    std::optional<StoredMessage> bySenderClientId(const QString& sender, const QString& clientId);

    struct HistoryRange {
        qint64 streamId = 0;
        // Visible sequences: above `afterSeq`, at most `upToSeq` (when set).
        qint64 afterSeq = 0;
        std::optional<qint64> upToSeq;
    };
    // Older than the anchor (by seq, or by time then client id), newest first, at most `count`;
    // only of `elemTypes` when that is not empty.
    QList<StoredMessage> olderThan(const HistoryRange& range, std::optional<qint64> anchorSeq,
                                   std::optional<std::pair<qint64, QString>> anchorTime, int count,
                                   const QList<int>& elemTypes = {});
    // Newer than `anchorSeq`, oldest first.
    QList<StoredMessage> newerThan(const HistoryRange& range, qint64 anchorSeq, int count,
                                   const QList<int>& elemTypes = {});
    // Unread messages of a viewer after `readSeq`.
    int countUnread(const HistoryRange& range, qint64 readSeq, const QString& viewer);

    void setRecalled(const QString& msgID, const QByteArray& revokerJson);
    void setPeerRead(const QString& msgID);
    // Adds a reader and answers how many have read the message.
    qint64 addReceipt(const QString& msgID, const QString& reader);

    void putMerged(const QString& ref, const QString& rootMsgId, const QList<QByteArray>& records);
    std::optional<QList<QByteArray>> merged(const QString& ref);

    struct SearchQuery {
        QList<HistoryRange> ranges;
        QStringList keywords;
        bool allKeywords = false;
        QList<int> elemTypes;
        QStringList senders;
        std::optional<qint64> from;
        std::optional<qint64> to;
        int offset = 0;
        int limit = 20;
    };
    // Newest first; `total` gets the number of all matches.
    QList<StoredMessage> search(const SearchQuery& query, int* total);

    // After a rolled-back transaction: sequences are read from the database again.
    void forgetSequences() { m_lastSeqs.clear(); }

private:
    ImSql& m_sql;
    // Raised on every stored message; kept here, each costs one plain write.
    QHash<qint64, qint64> m_lastSeqs;
};

} // namespace localserver::im
