/*
 * Owns the connected sessions and ties them to the services that carry out their operations. A
 * socket given to accept() becomes a session; its requests go through m_commit, which calls back
 * into m_router to run the operation and into afterAnswer() for the follow-up. start() hands the
 * signature secret to m_codec and starts a one-second timer, which expires signatures, ends silent
 * or stuck sessions and prunes the inbox. A session leaves the hub when it finishes, but leaves
 * m_open only when it is destroyed.
 */
#include "localserver/im/im_service.h"

#include "im/im_codes.h"
#include "localserver/core/database.h"
#include "localserver/core/secret_tokens.h"
#include "localserver/core/server_context.h"
#include "localserver/core/server_log.h"
#include "localserver/im/im_session.h"

namespace localserver::im {

namespace {

constexpr int kTickMs = 1000;
// With the default heartbeat of 15 seconds a session may stay silent for 3 * 15 = 45 seconds.
constexpr int kSilentHeartbeats = 3;
// 600 ticks of one second: the inbox is pruned every ten minutes.
constexpr qint64 kPruneEveryTicks = 600;
// A connection that has not logged in by then is closed: it holds a socket and names nobody.
constexpr qint64 kLoginWindowMs = 30'000;
// A session whose client takes none of its waiting answers for this long is closed: its answers
// would only pile up.
constexpr qint64 kUnreadWindowMs = 10'000;
const QString kSecretKey = QStringLiteral("signature_secret");

} // namespace

// Members are built in the header's declaration order, whatever the order written here, so a
// service may rely only on members declared above it. m_router holds no operation until the body
// registers them, so no request may run before that.
ImService::ImService(ServerContext& context, ImSettings settings, QObject* parent)
    : QObject(parent)
    , m_core(context, std::move(settings))
    , m_renderer(m_core)
    , m_rows(m_core, m_renderer)
    , m_access(m_core)
    , m_delivery(m_core, m_renderer, m_rows)
    , m_sessions(m_core, m_renderer, m_codec)
    , m_profiles(m_core, m_rows)
    , m_messages(m_core, m_renderer, m_rows, m_access, m_delivery)
    , m_conversations(m_core, m_renderer, m_rows, m_access)
    , m_groups(m_core, m_rows, m_delivery)
    , m_admin(m_core, m_codec, m_sessions, m_profiles, m_groups, m_delivery, m_rows)
    , m_adminOps(m_admin)
    , m_commit(
          context.database(),
          [this](ImSession& session, const QString& op, const QJsonObject& params) {
              return m_router.call(session, op, params);
          },
          [this](ImSession& session, bool ok) { afterAnswer(session, ok); })
{
    m_sessions.registerOps(m_router);
    m_profiles.registerOps(m_router);
    m_messages.registerOps(m_router);
    m_conversations.registerOps(m_router);
    m_groups.registerOps(m_router);
    m_adminOps.registerOps(m_router);
    m_ticker.setInterval(kTickMs);
    connect(&m_ticker, &QTimer::timeout, this, &ImService::tick);
}

ImService::~ImService()
{
    m_ticker.stop();
    // Emptying the set and disconnecting first keeps finished() and destroyed() from calling back
    // into a service being torn down. The sessions go while the members they refer to still exist.
    const auto open = std::exchange(m_open, {});
    for (ImSession* session : open) {
        session->disconnect(this);
        delete session;
    }
    m_core.sql().clear();
}

// A configured secret wins and is not stored. Otherwise the stored one is taken, then the one in
// memory, and last a new one.
QByteArray ImService::signatureSecret()
{
    if (!m_core.settings().signatureSecret.isEmpty()) {
        return m_core.settings().signatureSecret.toUtf8();
    }
    // No secret configured: one made at the first start, kept so that signatures outlive
    // restarts, and never written to the log.
    QString secret =
        m_core.sql()
            .scalar(QStringLiteral("SELECT value FROM im_config WHERE key = ?"), {kSecretKey})
            .toString();
    if (secret.isEmpty()) {
        // After a data reset the running service keeps its secret: issued signatures stay good.
        secret = m_secret.isEmpty() ? SecretTokens::urlSafe(32) : m_secret;
        m_core.sql().write(QStringLiteral("INSERT OR REPLACE INTO im_config (key, value) VALUES "
                                          "(?, ?)"),
                           {kSecretKey, secret});
    }
    // Kept in memory so that a later call can write the same secret back when the stored row is
    // gone.
    m_secret = secret;
    return secret.toUtf8();
}

void ImService::start()
{
    m_codec.setSecret(signatureSecret());
    m_ticker.start();
}

void ImService::afterDataReset()
{
    // detach() runs here and again in onSessionFinished(), which close() triggers, so it has to
    // accept a session it no longer holds.
    for (ImSession* session : m_core.hub().allSessions()) {
        m_core.hub().detach(session);
        session->close(QStringLiteral("the server's data was reset"));
    }
    m_codec.setSecret(signatureSecret());
}

void ImService::accept(std::unique_ptr<QWebSocket> socket)
{
    // The session has no parent and deletes itself once its socket has closed; m_open lets tick()
    // and the destructor reach it until then.
    auto* session = new ImSession(*this, std::move(socket), m_core.settings().maxFrameBytes);
    m_open.insert(session);
    connect(session, &ImSession::finished, this, &ImService::onSessionFinished);
    // By the time destroyed() fires the object is only a QObject, so remove by the pointer kept
    // here rather than by casting the argument back.
    connect(session, &QObject::destroyed, this, [this, session] { m_open.remove(session); });
}

void ImService::onSessionFinished(ImSession* session)
{
    m_core.hub().detach(session);
    m_sessions.forget(session);
}

void ImService::handleRequest(ImSession& session, const QJsonValue& id, const QString& op,
                              const QJsonObject& params)
{
    m_commit.request(session, id, op, params);
}

void ImService::refuse(ImSession& session, const QJsonValue& id, int code, const QString& desc)
{
    m_commit.answer(session, id, code, desc);
}

void ImService::afterAnswer(ImSession& session, bool ok)
{
    // A failed answer gets no follow-up: m_sessions is told to forget the session instead.
    if (!ok) {
        m_sessions.forget(&session);
        return;
    }
    // A failure is logged here so that the exception does not travel back into m_commit, which
    // made the call.
    try {
        m_sessions.afterAnswer(session);
    } catch (const std::exception& failure) {
        qCWarning(lcServer) << "IM replay failed:" << failure.what();
    }
}

void ImService::tick()
{
    ++m_ticks;
    m_sessions.expireSignatures();
    const qint64 heartbeatMs = m_core.settings().heartbeatSeconds * 1000;
    // True on the tick that reaches a multiple of the heartbeat: at 15 seconds, tick 15 gives
    // 15000 % 15000 = 0, while tick 16 gives 1000, which is not below kTickMs. The heartbeat must
    // not be zero.
    const bool pingNow = (m_ticks * kTickMs) % heartbeatMs < kTickMs;
    // A copy is walked, so a change to m_open during the loop cannot upset it. The first matching
    // case decides what happens to a session.
    for (ImSession* session : QSet<ImSession*>(m_open)) {
        if (session->isClosing()) {
            continue;
        }
        if (session->silentMs() > kSilentHeartbeats * heartbeatMs) {
            m_core.hub().detach(session);
            session->close(QStringLiteral("silent for too long"));
        } else if (session->backedUpMs() > kUnreadWindowMs) {
            // A close handshake would queue behind the bytes this client is not taking, so the
            // socket is cut instead.
            m_core.hub().detach(session);
            session->abandon();
        } else if (!session->isAuthenticated() && session->ageMs() > kLoginWindowMs) {
            session->close(QStringLiteral("no login"));
        } else if (pingNow) {
            session->ping();
        }
    }
    if (m_ticks % kPruneEveryTicks == 0) {
        try {
            // With the default retention of 86400 seconds this drops rows more than a day old.
            m_core.inbox().pruneBefore(m_core.now() - m_core.settings().inboxRetentionSeconds);
        } catch (const std::exception& failure) {
            qCWarning(lcServer) << "IM inbox pruning failed:" << failure.what();
        }
    }
}

} // namespace localserver::im
