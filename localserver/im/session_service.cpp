/*
 * Logs users and administrators in and out, replays the events a client missed, and ends sessions
 * on request or when their signature runs out. login checks the request, ends an older session of
 * the same user and platform, attaches the new one and only notes the sequence to resume from.
 * afterAnswer starts the replay from that note, so it belongs after the login answer has gone out.
 * The notes are keyed by session address, so forget has to be called before a session's address
 * can be used again.
 */
#include "localserver/im/session_service.h"

#include "im/conversation_json.h"
#include "im/im_codes.h"
#include "im/message_json.h"
#include "localserver/core/secret_tokens.h"
#include "localserver/im/event_hub.h"
#include "localserver/im/im_core.h"
#include "localserver/im/im_session.h"
#include "localserver/im/message_access.h"
#include "localserver/im/record_renderer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QTimer>

namespace localserver::im {

namespace code = ::im::code;

namespace {

constexpr int kReplayBatch = 500;
constexpr int kMaxUserIdLength = 128;
// The desktop program, and the phone that confirms its QR sign-ins.
const QStringList kPlatforms{QStringLiteral("desktop"), QStringLiteral("phone")};

} // namespace

SessionService::SessionService(ImCore& core, RecordRenderer& renderer, const UserSigCodec& codec)
    : m_core(core)
    , m_renderer(renderer)
    , m_codec(codec)
{}

void SessionService::registerOps(OpRouter& router)
{
    using namespace std::placeholders;
    router.add(QStringLiteral("login"), OpRouter::Access::Anyone,
               std::bind(&SessionService::login, this, _1, _2));
    router.add(QStringLiteral("adminLogin"), OpRouter::Access::Anyone,
               std::bind(&SessionService::adminLogin, this, _1, _2));
    router.add(QStringLiteral("logout"), OpRouter::Access::User,
               std::bind(&SessionService::logout, this, _1, _2));
}

OpResult SessionService::login(ImSession& session, ::im::JsonReader& params)
{
    const qint64 appId = params.integer(QLatin1StringView("appId"));
    const QString userId = params.text(QLatin1StringView("userId"));
    const QString userSig = params.text(QLatin1StringView("userSig"));
    const QString platform = params.text(QLatin1StringView("platform"), QStringLiteral("desktop"));
    const auto resume = params.optionalInteger(QLatin1StringView("resumeInboxSeq"));
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    if (session.isAuthenticated()) {
        return OpRouter::fail(code::kInvalidParameter, QStringLiteral("already logged in"));
    }
    if (userId.isEmpty() || userId.size() > kMaxUserIdLength) {
        return OpRouter::fail(code::kInvalidParameter, QStringLiteral("invalid user"));
    }
    // One session per platform and user, and only the platforms the program has: a user cannot
    // hold sessions by the hundred under names made up for it.
    if (!kPlatforms.contains(platform)) {
        return OpRouter::fail(code::kInvalidParameter, QStringLiteral("unknown platform"));
    }
    if (appId != m_core.settings().appId) {
        return OpRouter::fail(code::kAppIdMismatch,
                              QStringLiteral("the application id does not match the service"));
    }
    const qint64 now = m_core.now();
    // Zero stands for no expiry. It stays so when the signature check is off, and expireSignatures
    // passes over such sessions.
    qint64 expiresAt = 0;
    if (m_core.settings().signatureCheck) {
        UserSigCodec::Claims claims;
        switch (m_codec.verify(userSig, appId, userId, now, &claims)) {
        case UserSigCodec::Verdict::Invalid:
            return OpRouter::fail(code::kUserSigInvalid, QStringLiteral("invalid user signature"));
        case UserSigCodec::Verdict::Expired:
            return OpRouter::fail(code::kUserSigExpired, QStringLiteral("user signature expired"));
        case UserSigCodec::Verdict::Valid:
            break;
        }
        expiresAt = claims.expiresAt;
    }
    // Done after all the checks, so that a refused login does not write a user.
    m_core.transact([&] { m_core.users().ensure(userId, now); });
    // A later login on the same platform replaces the earlier session.
    for (ImSession* older : m_core.hub().sessionsOf(userId)) {
        if (older->platform() == platform) {
            // The older session leaves the hub before the new one is attached below, so the hub
            // does not hold two for the same platform. Sessions on the user's other platform stay.
            m_core.hub().detach(older);
            older->end(QStringLiteral("kickedOffline"), QStringLiteral("logged in elsewhere"));
        }
    }
    session.authenticate(userId, platform, expiresAt);
    m_core.hub().attach(&session);
    // A given 0 is not the same as no value: 0 asks for all entries after sequence 0, while an
    // absent value means no replay.
    if (resume) {
        m_pendingResume.insert(&session, *resume);
    }
    return OpRouter::ok(
        {{QStringLiteral("userId"), userId},
         {QStringLiteral("inboxSeq"), m_core.users().inboxSeq(userId)},
         {QStringLiteral("conversationVersion"), m_core.users().conversationVersion(userId)},
         {QStringLiteral("serverTime"), now}});
}

OpResult SessionService::adminLogin(ImSession& session, ::im::JsonReader& params)
{
    const QString key = params.text(QLatin1StringView("adminKey"));
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    const QString& expected = m_core.settings().adminKey;
    // An empty configured key turns administrator login off instead of matching an empty adminKey.
    // A session already logged in, as user or administrator, is refused too, and all these cases
    // give the same answer.
    if (session.isAuthenticated() || expected.isEmpty() ||
        !SecretTokens::equals(key.toUtf8(), expected.toUtf8())) {
        return OpRouter::fail(code::kUserSigInvalid, QStringLiteral("administrator login refused"));
    }
    session.authenticateAdmin();
    return OpRouter::ok();
}

OpResult SessionService::logout(ImSession& session, ::im::JsonReader&)
{
    // Detached at once, while the close waits for the next turn of the event loop. The session is
    // the timer's context object, so the close is dropped if the session is destroyed before then.
    m_core.hub().detach(&session);
    // The answer goes out first; the socket closes right after.
    QTimer::singleShot(0, &session, [&session] { session.close(QStringLiteral("logged out")); });
    return OpRouter::ok();
}

void SessionService::afterAnswer(ImSession& session)
{
    const auto it = m_pendingResume.find(&session);
    if (it == m_pendingResume.end()) {
        return;
    }
    // The value is copied out before the erase makes the iterator invalid, and the note is gone
    // before the replay begins, so a second call replays nothing.
    const qint64 after = it.value();
    m_pendingResume.erase(it);
    replay(session, after);
}

void SessionService::forget(ImSession* session)
{
    m_pendingResume.remove(session);
}

void SessionService::replay(ImSession& session, qint64 afterSeq)
{
    qint64 mark = afterSeq;
    for (;;) {
        // Reads in pages, so a long backlog is not loaded at once. With 620 entries waiting, the
        // first page brings 500 and the second, starting after the last sequence of the first,
        // brings 120 and ends the loop.
        const auto entries = m_core.inbox().after(session.userId(), mark, kReplayBatch);
        for (const auto& entry : entries) {
            if (const auto frame = rebuild(session.userId(), entry.seq, entry.event, entry.data)) {
                session.sendFrame(*frame);
            }
            // Moves on for entries without a frame as well; otherwise a full page of messages the
            // user may not see would be read again without end.
            mark = entry.seq;
        }
        // A short page means the end was reached. A backlog of exactly 500 costs one more read,
        // which comes back empty.
        if (entries.size() < kReplayBatch) {
            return;
        }
    }
}

std::optional<QByteArray> SessionService::rebuild(const QString& userId, qint64 seq,
                                                  const QString& event, const QByteArray& data)
{
    // Message and conversation events are stored with ids only, so their frames show the present
    // state and not the one at the time of the event.
    const QJsonObject stored = QJsonDocument::fromJson(data).object();
    if (event == QLatin1StringView("newMessage")) {
        const auto message =
            m_core.messages().byMsgId(stored.value(QLatin1StringView("msgID")).toString());
        MessageAccess access(m_core);
        // Access is checked again at replay, since the message may be gone or no longer visible to
        // this user. The entry is then skipped, which leaves a gap in the sequences sent.
        if (!message || !access.canSee(userId, *message)) {
            return std::nullopt;
        }
        // No read mark is passed, so viewerOf uses -1 and a replayed message with seq 0 or above
        // shows as unread.
        const auto shown =
            m_renderer.message(*message, m_renderer.viewerOf(userId, message->sender));
        return EventHub::frame(event, seq,
                               {{QStringLiteral("message"), ::im::messageToJson(shown)}});
    }
    if (event == QLatin1StringView("conversationsNew") ||
        event == QLatin1StringView("conversationsChanged")) {
        QJsonArray conversations;
        qint64 version = 0;
        for (const auto& id : stored.value(QLatin1StringView("conversationIDs")).toArray()) {
            // Conversations whose row no longer exists are left out; if none remain, no frame is
            // sent.
            if (const auto row = m_core.conversations().row(userId, id.toString())) {
                conversations.append(::im::conversationToJson(m_renderer.conversation(*row)));
                // The frame carries the highest version among its rows: versions 4, 9 and 7 give
                // 9.
                version = qMax(version, row->version);
            }
        }
        if (conversations.isEmpty()) {
            return std::nullopt;
        }
        return EventHub::frame(event, seq,
                               {{QStringLiteral("conversations"), conversations},
                                {QStringLiteral("version"), version}});
    }
    // Other events carry their full data in the inbox and go out as stored, under their first
    // sequence.
    return EventHub::frame(event, seq, stored);
}

int SessionService::endSessionsOf(const QString& userId, const QString& event)
{
    // The list is taken before the detaching starts, so its size still counts all the sessions
    // ended here.
    const auto sessions = m_core.hub().sessionsOf(userId);
    for (ImSession* session : sessions) {
        m_core.hub().detach(session);
        // The event name also serves as the reason text.
        session->end(event, event);
    }
    return static_cast<int>(sessions.size());
}

void SessionService::expireSignatures()
{
    const qint64 now = m_core.now();
    for (ImSession* session : m_core.hub().allSessions()) {
        // A signature ends at its expiry time, not after it: with expiry 1000, a session is ended
        // when now is 1000.
        if (session->signatureExpiresAt() > 0 && now >= session->signatureExpiresAt()) {
            m_core.hub().detach(session);
            session->end(QStringLiteral("userSigExpired"), QStringLiteral("signature expired"));
        }
    }
}

} // namespace localserver::im
