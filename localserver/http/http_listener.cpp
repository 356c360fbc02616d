/*
 * Takes each accepted descriptor, finds or makes a place for it, and hands the socket to a new
 * HttpConnection. An entry keyed by the socket pointer then records its address, last activity and
 * role until the socket closes. Socket signals keep that entry fresh or drop it, upgraded() and
 * hold() change its role, and the entry decides what may be closed when a newcomer needs room or
 * the periodic sweep finds a limit passed. Both closing paths drop the entry first and abort the
 * connection second, so the counts are already right when the abort's own signals come back.
 */
#include "localserver/http/http_listener.h"

#include "localserver/core/server_log.h"
#include "localserver/core/server_settings.h"
#include "localserver/http/http_connection.h"
#include "localserver/websocket/web_socket_gateway.h"

#include <QTcpSocket>

#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

namespace localserver {

namespace {

// Time limits are checked only at this pace, so a connection can outlast its limit by up to about
// a second.
constexpr int kSweepMs = 1000;
// After a failed accept (no descriptor left) the listener tries again after this pause instead
// of stopping for good, as a paused QTcpServer would.
constexpr int kAcceptRetryMs = 200;
constexpr rlim_t kWantedOpenFiles = 16384;

// The open-file limit, raised to what the hard limit allows when the soft one is lower.
qint64 openFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    // With a soft limit of 1024 and a hard limit of 4096 this asks for 4096; with a hard limit of
    // 65536 it asks for 16384. A soft limit already at 16384 or more is left as it is.
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < kWantedOpenFiles &&
        (limit.rlim_max == RLIM_INFINITY || limit.rlim_cur < limit.rlim_max)) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY
                              ? kWantedOpenFiles
                              : std::min(kWantedOpenFiles, limit.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    // RLIM_INFINITY is a marker and not a usable count, so an unlimited process is reported as
    // 16384.
    return limit.rlim_cur == RLIM_INFINITY ? qint64(kWantedOpenFiles) : qint64(limit.rlim_cur);
}

} // namespace

HttpListener::Limits HttpListener::limitsFrom(const ServerSettings& settings)
{
    Limits limits;
    // Stays at least 1 because std::clamp needs its upper bound not below its lower one. With a
    // file limit of 1024 this gives 960, so a total of 4096 comes down to 960.
    const qint64 byFiles = std::max<qint64>(1, openFileLimit() - kReservedDescriptors);
    limits.maxConnections = int(std::clamp<qint64>(
        settings.integer(QStringLiteral("max_connections"), limits.maxConnections), 1, byFiles));
    // Clamped after the total, whose final value is the ceiling: one address may at most fill the
    // whole server.
    limits.maxConnectionsPerAddress =
        int(std::clamp<qint64>(settings.integer(QStringLiteral("max_connections_per_address"),
                                                limits.maxConnectionsPerAddress),
                               1, limits.maxConnections));
    // The setting is in seconds and the field in milliseconds, so the default goes in as 60 and
    // comes out as 60000. Zero or a negative value becomes one second.
    limits.idleTimeoutMs =
        std::max<qint64>(1, settings.integer(QStringLiteral("connection_idle_timeout_seconds"),
                                             limits.idleTimeoutMs / 1000)) *
        1000;
    limits.stallTimeoutMs =
        std::max<qint64>(1, settings.integer(QStringLiteral("request_stall_timeout_seconds"),
                                             limits.stallTimeoutMs / 1000)) *
        1000;
    limits.minRequestBytesPerSecond =
        std::max<qint64>(1, settings.integer(QStringLiteral("request_min_bytes_per_second"),
                                             limits.minRequestBytesPerSecond));
    return limits;
}

HttpListener::HttpListener(RequestDispatcher& dispatcher, WebSocketGateway& webSockets,
                           Limits limits, QObject* parent)
    : QTcpServer(parent)
    , m_dispatcher(dispatcher)
    , m_webSockets(webSockets)
    , m_limits(limits)
{
    // Every entry's activity time is read from this clock, so it has to run before the first
    // connection is tracked.
    m_clock.start();
    m_webSockets.setHoldHandler([this](QTcpSocket* socket) { hold(socket); });
    connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
        qCWarning(lcServer) << "accepting a connection failed:" << error << errorString();
        // Having the listener as context drops a pending retry if the listener is destroyed first.
        QTimer::singleShot(kAcceptRetryMs, this, &QTcpServer::resumeAccepting);
    });
    m_sweep.setInterval(kSweepMs);
    connect(&m_sweep, &QTimer::timeout, this, &HttpListener::sweep);
    m_sweep.start();
}

HttpListener::~HttpListener()
{
    // The handler captures this listener, while the gateway is only referenced here and may live
    // on, so the handler is taken back.
    m_webSockets.setHoldHandler({});
    // The connections (children) go with the listener; their sockets must not call back.
    for (const Entry& entry : std::as_const(m_entries))
        if (entry.socket)
            entry.socket->disconnect(this);
    m_entries.clear();
}

void HttpListener::incomingConnection(qintptr descriptor)
{
    // The socket has no parent until an HttpConnection takes it, so both early returns below must
    // delete it themselves.
    auto* socket = new QTcpSocket();
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(int(descriptor));
        delete socket;
        return;
    }
    const QHostAddress address = socket->peerAddress();
    // Room is made before the connection object exists and before the newcomer has an entry, so it
    // can't be picked as the one to close.
    if (!makeRoom(address)) {
        qCWarning(lcServer) << "connection from" << address.toString()
                            << "refused: every connection is busy";
        socket->abort();
        delete socket;
        return;
    }
    auto* connection = new HttpConnection(socket, m_dispatcher, *this);
    track(socket, address, connection);
}

void HttpListener::track(QTcpSocket* socket, const QHostAddress& address,
                         HttpConnection* connection)
{
    m_entries.insert(socket, Entry{socket, address, nowMs(), connection, false, false});
    ++m_perAddress[address];
    // Traffic in either direction counts as activity: a client slowly taking a long answer is not
    // quiet.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { touch(socket); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { touch(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
    // The key only: by then the socket is no longer one.
    connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
}

void HttpListener::forget(QTcpSocket* socket)
{
    // One socket can get here several times, through eviction or the sweep, then disconnected,
    // then destroyed. Only the first call finds the entry, so the address count goes down once.
    const auto it = m_entries.find(socket);
    if (it == m_entries.end())
        return;
    const auto count = m_perAddress.find(it->address);
    // An address with no connections left loses its key, so the table doesn't grow with every
    // address ever seen.
    if (count != m_perAddress.end() && --count.value() <= 0)
        m_perAddress.erase(count);
    m_entries.erase(it);
}

void HttpListener::touch(QTcpSocket* socket)
{
    const auto it = m_entries.find(socket);
    if (it != m_entries.end())
        it->lastActivityMs = nowMs();
}

void HttpListener::upgraded(QTcpSocket* socket)
{
    const auto it = m_entries.find(socket);
    if (it != m_entries.end()) {
        // Without its http pointer the entry is skipped by the sweep, and close() aborts the
        // socket directly. It can still be evicted until hold() marks it.
        it->http = nullptr;
        it->webSocket = true;
        it->lastActivityMs = nowMs();
    }
    m_webSockets.upgrade(socket);
}

void HttpListener::hold(QTcpSocket* socket)
{
    const auto it = m_entries.find(socket);
    if (it != m_entries.end())
        it->held = true;
}

bool HttpListener::makeRoom(const QHostAddress& address)
{
    // The address share comes first because closing one of its connections also frees a place in
    // the total, so one newcomer costs at most one connection.
    if (m_perAddress.value(address) >= m_limits.maxConnectionsPerAddress &&
        !evictQuietest(&address))
        return false;
    if (m_entries.size() >= m_limits.maxConnections && !evictQuietest(nullptr))
        return false;
    return true;
}

bool HttpListener::mayEvict(const Entry& entry)
{
    if (entry.held || !entry.socket)
        return false;
    if (entry.webSocket)
        return true;
    return entry.http && (entry.http->phase() == HttpConnection::Phase::Idle ||
                          entry.http->phase() == HttpConnection::Phase::Receiving);
}

bool HttpListener::evictQuietest(const QHostAddress* address)
{
    const Entry* quietest = nullptr;
    for (const Entry& entry : std::as_const(m_entries)) {
        if ((address && entry.address != *address) || !mayEvict(entry))
            continue;
        if (!quietest || entry.lastActivityMs < quietest->lastActivityMs)
            quietest = &entry;
    }
    if (!quietest)
        return false;
    qCInfo(lcServer) << "closing a quiet connection from" << quietest->address.toString()
                     << "to make room";
    // A copy, because forget() erases the entry that the pointer refers to.
    const Entry chosen = *quietest;
    forget(chosen.socket);
    close(chosen);
    return true;
}

void HttpListener::close(const Entry& entry)
{
    if (entry.http)
        entry.http->abort();
    else if (entry.socket)
        entry.socket->abort();
}

void HttpListener::sweep()
{
    const qint64 now = nowMs();
    // Gathered first and closed after the loop, since forget() removes entries from the table
    // being walked.
    QList<Entry> expired;
    for (const Entry& entry : std::as_const(m_entries)) {
        // WebSocket sessions keep their own time (handshake, login, heartbeats).
        if (!entry.http)
            continue;
        const qint64 quietMs = now - entry.lastActivityMs;
        switch (entry.http->phase()) {
        case HttpConnection::Phase::Idle:
            if (quietMs > m_limits.idleTimeoutMs)
                expired.append(entry);
            break;
        // The rate test is multiplied out to avoid a rounded division. At 65536 bytes per second,
        // a request 20000 ms old must have brought 1310720 bytes.
        case HttpConnection::Phase::Receiving:
            // Silent too long, a head trickled in too slowly, or a request coming slower than
            // the least rate once its grace is over.
            if (quietMs > m_limits.stallTimeoutMs ||
                entry.http->headWaitMs() > m_limits.stallTimeoutMs ||
                (entry.http->requestAgeMs() > m_limits.stallTimeoutMs &&
                 entry.http->requestBytes() * 1000 <
                     m_limits.minRequestBytesPerSecond * entry.http->requestAgeMs()))
                expired.append(entry);
            break;
        case HttpConnection::Phase::Draining:
            // A client that stopped taking its answer.
            if (quietMs > m_limits.stallTimeoutMs)
                expired.append(entry);
            break;
        // No limit applies here while the server itself is still working on the answer.
        case HttpConnection::Phase::Answering:
            break;
        }
    }
    for (const Entry& entry : std::as_const(expired)) {
        forget(entry.socket);
        close(entry);
    }
}

} // namespace localserver
