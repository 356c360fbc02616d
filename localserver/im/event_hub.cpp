/*
 * Queues event frames while an operation runs and hands them to the users' connected sessions on
 * flush(). Stored and reserved events take the user's next inbox number and are written to the
 * inbox at once, whether or not anyone is connected; live() queues a frame without an inbox row.
 * setNow() has to come before them, because the inbox rows carry that time. A rollback cuts the
 * tail of the queue with discardFrom(), back to a mark taken earlier.
 */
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
    // Removes this one pair, so other sessions of the same user stay attached. The hub holds plain
    // pointers, so a session must be detached before it is destroyed.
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

namespace {

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

QByteArray EventHub::frame(const QString& event, qint64 inboxSeq, const QByteArray& dataJson)
{
    // The data is already in its text form (an inbox row holds the same text), so the frame
    // is put together around it instead of serializing the data a second time.
    // Event names are the service's own plain words: nothing in them needs escaping.
    QByteArray out;
    // The fixed text takes 45 bytes and the longest positive inbox number 19 digits, which makes
    // the 64.
    out.reserve(event.size() + dataJson.size() + 64);
    out.append("{\"data\":").append(dataJson);
    out.append(",\"event\":\"").append(event.toLatin1()).append("\",\"type\":\"evt\"");
    if (inboxSeq > 0) {
        out.append(",\"inboxSeq\":").append(QByteArray::number(inboxSeq));
    }
    out.append('}');
    return out;
}

QByteArray EventHub::frame(const QString& event, qint64 inboxSeq, const QJsonObject& data)
{
    return frame(event, inboxSeq, compact(data));
}

void EventHub::store(const QString& userId, const QString& event, const QJsonObject& live,
                     const ImSession* exclude, const std::optional<QJsonObject>& stored)
{
    const qint64 seq = m_users.nextInboxSeq(userId);
    const bool connected = m_sessions.contains(userId);
    // The live text is needed for a connected session, and also as the inbox text when no stored
    // form is given. It is skipped when neither applies.
    const QByteArray liveJson = connected || !stored ? compact(live) : QByteArray();
    m_inbox.append(userId, seq, m_now, event, stored ? compact(*stored) : liveJson);
    if (connected) {
        m_pending.append({userId, frame(event, seq, liveJson), exclude, 0, {}, 0});
    }
}

void EventHub::store(const QString& userId, const QString& event,
                     const std::function<QByteArray()>& liveJson, const ImSession* exclude,
                     const QByteArray& storedJson)
{
    const qint64 seq = m_users.nextInboxSeq(userId);
    m_inbox.append(userId, seq, m_now, event, storedJson);
    // The callback runs here, at the time of the call and not at flush(), so it sees the state as
    // it is now.
    if (m_sessions.contains(userId)) {
        m_pending.append({userId, frame(event, seq, liveJson()), exclude, 0, {}, 0});
    }
}

quint64 EventHub::reserve(const QString& userId, const QString& event, const QJsonObject& stored)
{
    const qint64 seq = m_users.nextInboxSeq(userId);
    m_inbox.append(userId, seq, m_now, event, compact(stored));
    if (!m_sessions.contains(userId)) {
        return 0;
    }
    const quint64 ticket = ++m_lastTicket;
    // The size before the append is the index the new entry gets: with three events queued, the
    // reservation is at index 3.
    m_reserved.insert(ticket, m_pending.size());
    m_pending.append({userId, {}, nullptr, ticket, event, seq});
    return ticket;
}

void EventHub::fill(quint64 ticket, const QJsonObject& live)
{
    fill(ticket, compact(live));
}

void EventHub::fill(quint64 ticket, const QByteArray& liveJson)
{
    // Suppose ticket 7 was reserved at index 3, a rollback cut the list to two entries, and new
    // events filled it again. Index 3 then exists but holds another ticket, so the fill is
    // dropped. Ticket 0 is never handed out as a key, since numbering starts at 1.
    const qsizetype index = m_reserved.value(ticket, -1);
    // A rolled-back part cut the list below the reservation; a later one may have taken its
    // place.
    if (index < 0 || index >= m_pending.size() || m_pending.at(index).ticket != ticket) {
        return;
    }
    Pending& pending = m_pending[index];
    pending.frame = frame(pending.event, pending.seq, liveJson);
}

void EventHub::live(const QString& userId, const QString& event, const QJsonObject& data,
                    const ImSession* exclude)
{
    if (m_sessions.contains(userId)) {
        // Carries the user's current inbox number without taking a new one.
        m_pending.append(
            {userId, frame(event, m_users.inboxSeq(userId), compact(data)), exclude, 0, {}, 0});
    }
}

void EventHub::flush()
{
    // The queue is emptied before sending, so an event queued during the loop waits for the next
    // flush and does not disturb this one.
    const QList<Pending> pending = std::exchange(m_pending, {});
    m_reserved.clear();
    for (const auto& item : pending) {
        // A reservation that was never filled has no frame; its inbox row is still there for a
        // replay.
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
    // m_reserved is left as it is; the ticket check in fill() catches entries that now point past
    // the end or at another event.
    if (mark < m_pending.size()) {
        m_pending.resize(mark);
    }
}

} // namespace localserver::im
