#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace localserver::im {

class ImSql;

// The events each user missed or may miss, kept for a retention window so that a session that
// comes back can replay them in order.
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
    // The entries after `seq`, oldest first, at most `limit`.
    QList<Entry> after(const QString& userId, qint64 seq, int limit);
    void pruneBefore(qint64 time);

private:
    ImSql& m_sql;
};

} // namespace localserver::im
