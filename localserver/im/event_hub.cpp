#include "localserver/im/event_hub.h"

#include "localserver/im/im_session.h"
#include "localserver/im/inbox_store.h"
#include "localserver/im/user_store.h"

#include <QJsonDocument>

namespace localserver::im {

EventHub::EventHub(UserStore& users, InboxStore& inbox)
    : m_users(users)
    , m_inbox(inbox)
{}

void EventHub::attach(ImSession* session)
{
    m_sessions.insert(session->userId(), session);
}

void EventHub::detach(ImSession* session)
{
    m_sessions.remove(session->userId(), session);
}

QList<ImSession*> EventHub::sessionsOf(const QString& userId) const
{
    return m_sessions.values(userId);
}

QList<ImSession*> EventHub::allSessions() const
{
    return m_sessions.values();
}

QByteArray EventHub::frame(const QString& event, qint64 inboxSeq, const QJsonObject& data)
{
    QJsonObject frame{{QStringLiteral("type"), QStringLiteral("evt")},
                      {QStringLiteral("event"), event},
                      {QStringLiteral("data"), data}};
    if (inboxSeq > 0) {
        frame.insert(QStringLiteral("inboxSeq"), inboxSeq);
    }
    return QJsonDocument(frame).toJson(QJsonDocument::Compact);
}

void EventHub::store(const QString& userId, const QString& event, const QJsonObject& live,
                     const ImSession* exclude, const std::optional<QJsonObject>& stored)
{
    const qint64 seq = m_users.nextInboxSeq(userId);
    m_inbox.append(userId, seq, m_now, event,
                   QJsonDocument(stored.value_or(live)).toJson(QJsonDocument::Compact));
    if (m_sessions.contains(userId)) {
        m_pending.append({userId, frame(event, seq, live), exclude, 0, {}, 0});
    }
}

quint64 EventHub::reserve(const QString& userId, const QString& event, const QJsonObject& stored)
{
    const qint64 seq = m_users.nextInboxSeq(userId);
    m_inbox.append(userId, seq, m_now, event, QJsonDocument(stored).toJson(QJsonDocument::Compact));
    if (!m_sessions.contains(userId)) {
        return 0;
    }
    const quint64 ticket = ++m_lastTicket;
    m_reserved.insert(ticket, m_pending.size());
    m_pending.append({userId, {}, nullptr, ticket, event, seq});
    return ticket;
}

void EventHub::fill(quint64 ticket, const QJsonObject& live)
{
    const qsizetype index = m_reserved.value(ticket, -1);
    // A rolled-back part cut the list below the reservation; a later one may have taken its
    // place.
    if (index < 0 || index >= m_pending.size() || m_pending.at(index).ticket != ticket) {
        return;
    }
    Pending& pending = m_pending[index];
    pending.frame = frame(pending.event, pending.seq, live);
}

void EventHub::live(const QString& userId, const QString& event, const QJsonObject& data,
                    const ImSession* exclude)
{
    if (m_sessions.contains(userId)) {
        m_pending.append({userId, frame(event, m_users.inboxSeq(userId), data), exclude, 0, {}, 0});
    }
}

void EventHub::flush()
{
    const QList<Pending> pending = std::exchange(m_pending, {});
    m_reserved.clear();
    for (const auto& item : pending) {
        if (item.frame.isEmpty()) {
            continue;
        }
        for (ImSession* session : m_sessions.values(item.userId)) {
            if (session != item.exclude) {
                session->sendFrame(item.frame);
            }
        }
    }
}

void EventHub::discardFrom(qsizetype mark)
{
    if (mark < m_pending.size()) {
        m_pending.resize(mark);
    }
}

} // namespace localserver::im
