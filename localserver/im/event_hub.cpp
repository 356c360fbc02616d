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
        m_pending.append({userId, frame(event, seq, live), exclude});
    }
}

void EventHub::live(const QString& userId, const QString& event, const QJsonObject& data,
                    const ImSession* exclude)
{
    if (m_sessions.contains(userId)) {
        m_pending.append({userId, frame(event, m_users.inboxSeq(userId), data), exclude});
    }
}

void EventHub::flush()
{
    const QList<Pending> pending = std::exchange(m_pending, {});
    for (const auto& item : pending) {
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
