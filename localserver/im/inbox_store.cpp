/*
 * Stores the events each user may still need to catch up on. Inside a transaction append() only
 * holds events in memory, and a hook writes them just before the commit, packed into one row per
 * user; outside one, each event gets its own row at once. after() reads the stored rows and then
 * adds the held events, so a reader inside the transaction sees both.
 */
#include "localserver/im/inbox_store.h"

#include "localserver/core/database.h"
#include "localserver/im/im_sql.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace localserver::im {

InboxStore::InboxStore(ImSql& sql)
    : m_sql(sql)
{}

// Held events belong to the transaction whose serial was noted. After a rollback, or in a later
// transaction, the leftovers are dropped here on the next access.
QList<InboxStore::Held>& InboxStore::held()
{
    const Database& database = m_sql.database();
    if (!database.inTransaction() || database.transactionSerial() != m_heldSerial) {
        m_held.clear();
    }
    return m_held;
}

void InboxStore::append(const QString& userId, qint64 seq, qint64 now, const QString& event,
                        const QByteArray& data)
{
    Database& database = m_sql.database();
    if (!database.inTransaction()) {
        const Entry entry{seq, event, data};
        writeRow(userId, now, {&entry});
        return;
    }
    QList<Held>& events = held();
    // The hook is registered with the first held event. Should discardFrom() empty the list and a
    // new event register it again, a second run finds nothing held and writes nothing.
    if (events.isEmpty()) {
        m_heldSerial = database.transactionSerial();
        database.beforeCommit([this] { writeHeld(); });
    }
    events.append({userId, now, {seq, event, data}});
}

qsizetype InboxStore::pendingCount()
{
    return held().size();
}

// Takes back events appended since pendingCount() gave the mark: with a mark of 3 and 5 events
// held, the last 2 go. A mark at or past the end changes nothing.
void InboxStore::discardFrom(qsizetype mark)
{
    if (mark < m_held.size()) {
        m_held.resize(mark);
    }
}

void InboxStore::writeHeld()
{
    // The pointers collected below point into this list, so it must stay unchanged until the rows
    // are written.
    const QList<Held> events = std::exchange(m_held, {});
    // A QHash has no fixed order, so this list keeps users in the order of their first event.
    // Events for A, B, A give two rows: A with two events, then B with one.
    QList<QString> order;
    QHash<QString, QList<const Held*>> byUser;
    for (const Held& item : events) {
        auto it = byUser.find(item.userId);
        if (it == byUser.end()) {
            it = byUser.insert(item.userId, {});
            order.append(item.userId);
        }
        it->append(&item);
    }
    for (const QString& userId : std::as_const(order)) {
        const QList<const Held*>& items = byUser[userId];
        QList<const Entry*> entries;
        entries.reserve(items.size());
        for (const Held* item : items) {
            entries.append(&item->entry);
        }
        // The row takes the time of its first event, so pruning judges the whole row by that one.
        writeRow(userId, items.first()->createdAt, entries);
    }
}

// Needs at least one entry, in ascending order of seq, because the first and last entries supply
// the row's range. The event name is inserted without escaping, so it must contain nothing JSON
// would escape.
void InboxStore::writeRow(const QString& userId, qint64 createdAt,
                          const QList<const Entry*>& entries)
{
    // [[seq, "event", data], ...]: the data are JSON objects in their text form already.
    QByteArray text = "[";
    for (const Entry* entry : entries) {
        if (text.size() > 1) {
            text += ',';
        }
        text += '[' + QByteArray::number(entry->seq) + ",\"" + entry->event.toUtf8() + "\"," +
                (entry->data.isEmpty() ? QByteArrayLiteral("{}") : entry->data) + ']';
    }
    text += ']';
    m_sql.write(
        QStringLiteral("INSERT INTO im_inbox (user_id, last_seq, first_seq, created_at, "
                       "events) VALUES (?, ?, ?, ?, ?)"),
        {userId, entries.last()->seq, entries.first()->seq, createdAt, QString::fromUtf8(text)});
}

QList<InboxStore::Entry> InboxStore::after(const QString& userId, qint64 seq, int limit)
{
    QList<Entry> entries;
    // Each row holds at least one event after `seq`, so `limit` rows are always enough.
    m_sql.each(QStringLiteral("SELECT events FROM im_inbox WHERE user_id = ? AND last_seq > ? "
                              "ORDER BY last_seq LIMIT ?"),
               {userId, seq, limit}, [&](const ImSql::Row& row) {
                   const QJsonArray events =
                       QJsonDocument::fromJson(row.value(0).toString().toUtf8()).array();
                   for (const auto& value : events) {
                       const QJsonArray event = value.toArray();
                       const qint64 eventSeq = event.at(0).toInteger();
                       // A row can begin before the requested point: after 5, a row holding 4 to 7
                       // gives only 6 and 7. The callback cannot stop the loop, so surplus events
                       // are skipped.
                       if (eventSeq <= seq || entries.size() >= limit) {
                           continue;
                       }
                       entries.append(
                           {eventSeq, event.at(1).toString(),
                            QJsonDocument(event.at(2).toObject()).toJson(QJsonDocument::Compact)});
                   }
               });
    // Held events follow the stored ones without sorting, which relies on their seq being higher.
    for (const Held& item : std::as_const(held())) {
        if (item.userId == userId && item.entry.seq > seq && entries.size() < limit) {
            entries.append(item.entry);
        }
    }
    return entries;
}

// Rows go whole, and one created exactly at the given time stays.
void InboxStore::pruneBefore(qint64 time)
{
    m_sql.write(QStringLiteral("DELETE FROM im_inbox WHERE created_at < ?"), {time});
}

} // namespace localserver::im
