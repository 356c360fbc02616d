#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace localserver::im {

class ImSql;

// The events each user missed or may miss, kept for a retention window so that a session that
// comes back can replay them in order.
//
// Inside a transaction the events are held until just before it commits, and each user's events
// of the transaction go into one row: a busy batch of requests gives a user several events, and
// one row each instead of one per event is a good part of what a delivery costs to store.
class InboxStore {
public:
    struct Entry {
        qint64 seq = 0;
        QString event;
        QByteArray data;
    };

    explicit InboxStore(ImSql& sql);

    void append(const QString& userId, qint64 seq, qint64 now, const QString& event,
                const QByteArray& data);
    // The entries after `seq`, oldest first, at most `limit` (those of the open transaction
    // included).
    QList<Entry> after(const QString& userId, qint64 seq, int limit);
    void pruneBefore(qint64 time);

    // The events held for the open transaction; `discardFrom` drops those appended after
    // `pendingCount()` answered `mark`, for a rolled-back part.
    qsizetype pendingCount();
    void discardFrom(qsizetype mark);

private:
    struct Held {
        QString userId;
        qint64 createdAt = 0;
        Entry entry;
    };

    // The held events, emptied first when they belong to a transaction that has ended.
    QList<Held>& held();
    void writeHeld();
    void writeRow(const QString& userId, qint64 createdAt, const QList<const Entry*>& entries);

    ImSql& m_sql;
    QList<Held> m_held;
    quint64 m_heldSerial = 0;
};

} // namespace localserver::im
