#pragma once

#include "localserver/im/op_router.h"
#include "localserver/im/user_sig_codec.h"

#include <QHash>
#include <QString>

namespace localserver::im {

class ImCore;
class RecordRenderer;

// Logins of users and administrators, the kick of an older session, the replay of missed
// events on a resumed login, the end of sessions whose signature expires, and logout.
class SessionService {
public:
    SessionService(ImCore& core, RecordRenderer& renderer, const UserSigCodec& codec);

    void registerOps(OpRouter& router);

    // After the answer to a resumed login has gone out: the events after the session's mark.
    void afterAnswer(ImSession& session);
    void forget(ImSession* session);

    // Ends the user's sessions with `userSigExpired` or `kickedOffline`.
    int endSessionsOf(const QString& userId, const QString& event);
    // Checks signature expiry against the server's clock.
    void expireSignatures();

private:
    OpResult login(ImSession& session, ::im::JsonReader& params);
    OpResult adminLogin(ImSession& session, ::im::JsonReader& params);
    OpResult logout(ImSession& session, ::im::JsonReader& params);
    void replay(ImSession& session, qint64 afterSeq);
    std::optional<QByteArray> rebuild(const QString& userId, qint64 seq, const QString& event,
                                      const QByteArray& data);

    ImCore& m_core;
    RecordRenderer& m_renderer;
    const UserSigCodec& m_codec;
    QHash<ImSession*, qint64> m_pendingResume;
};

} // namespace localserver::im
