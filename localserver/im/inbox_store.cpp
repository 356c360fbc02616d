#include "localserver/im/inbox_store.h"

#include "localserver/im/im_sql.h"

namespace localserver::im {

InboxStore::InboxStore(ImSql& sql)
    : m_sql(sql)
{}

void InboxStore::append(const QString& userId, qint64 seq, qint64 now, const QString& event,
                        const QByteArray& data)
{
    m_sql.write(QStringLiteral("INSERT INTO im_inbox (user_id, seq, created_at, event, data) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {userId, seq, now, event, QString::fromUtf8(data)});
}

QList<InboxStore::Entry> InboxStore::after(const QString& userId, qint64 seq, int limit)
{
    QList<Entry> entries;
    m_sql.each(QStringLiteral("SELECT seq, event, data FROM im_inbox WHERE user_id = ? AND seq > "
                              "? ORDER BY seq LIMIT ?"),
               {userId, seq, limit}, [&](const ImSql::Row& row) {
                   entries.append({row.value(0).toLongLong(), row.value(1).toString(),
                                   row.value(2).toByteArray()});
               });
    return entries;
}

void InboxStore::pruneBefore(qint64 time)
{
    m_sql.write(QStringLiteral("DELETE FROM im_inbox WHERE created_at < ?"), {time});
}

} // namespace localserver::im
