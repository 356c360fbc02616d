#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace localserver::im {

class ImSession;
class InboxStore;
class UserStore;

// The live sessions by user, and the events of one operation: stored in the users' inboxes
// inside the operation's transaction, and sent only once it has committed.
class EventHub {
public:
    EventHub(UserStore& users, InboxStore& inbox);

    void attach(ImSession* session);
    void detach(ImSession* session);
    QList<ImSession*> sessionsOf(const QString& userId) const;
    QList<ImSession*> allSessions() const;

    // An event kept in the user's inbox for replay: `stored` is what a replay rebuilds it from
    // (by default the live data itself).
    void store(const QString& userId, const QString& event, const QJsonObject& live,
               const ImSession* exclude = nullptr,
               const std::optional<QJsonObject>& stored = std::nullopt);
    // The same with the live data made only when a session of the user is connected, already as
    // JSON text, and the stored form given.
    void store(const QString& userId, const QString& event,
               const std::function<QByteArray()>& liveJson, const ImSession* exclude,
               const QByteArray& storedJson);
    bool isConnected(const QString& userId) const { return m_sessions.contains(userId); }
    // An event stored now, in its place among the user's events, whose live data is given later
    // with `fill` (the state as it stands when the transaction ends). Answers the ticket to
    // fill, 0 when no session of the user is connected.
    quint64 reserve(const QString& userId, const QString& event, const QJsonObject& stored);
    // Gives a reserved event its live data; a ticket whose part was rolled back is ignored.
    void fill(quint64 ticket, const QJsonObject& live);
    void fill(quint64 ticket, const QByteArray& liveJson);
    // An event for the sessions connected now, never replayed.
    void live(const QString& userId, const QString& event, const QJsonObject& data,
              const ImSession* exclude = nullptr);

    // Sends what the committed operations queued; `discardFrom` drops what was queued after
    // `pendingCount()` answered `mark`, for a rolled-back part.
    void flush();
    qsizetype pendingCount() const { return m_pending.size(); }
    void discardFrom(qsizetype mark);

    static QByteArray frame(const QString& event, qint64 inboxSeq, const QJsonObject& data);
    static QByteArray frame(const QString& event, qint64 inboxSeq, const QByteArray& dataJson);

    void setNow(qint64 now) { m_now = now; }

private:
    struct Pending {
        QString userId;
        QByteArray frame;
        const ImSession* exclude = nullptr;
        // Reserved events: sent only once filled.
        quint64 ticket = 0;
        QString event;
        qint64 seq = 0;
    };

    UserStore& m_users;
    InboxStore& m_inbox;
    QMultiHash<QString, ImSession*> m_sessions;
    QList<Pending> m_pending;
    QHash<quint64, qsizetype> m_reserved;
    quint64 m_lastTicket = 0;
    qint64 m_now = 0;
};

} // namespace localserver::im
