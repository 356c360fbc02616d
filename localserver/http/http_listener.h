#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

namespace localserver {

class HttpConnection;
class RequestDispatcher;
class ServerSettings;
class WebSocketGateway;

// The server's listening socket and the bounds on what its clients may hold. Every connection,
// HTTP or WebSocket, counts against a total below the process's open-file limit and against a
// share per client address. When either is full, the connection that has been quiet longest
// among those nobody is waiting on (an idle or unfinished HTTP request, a WebSocket that has not
// logged in) is closed to make room, so idle sockets never lock a new client out; when there is
// no such connection, the newcomer is closed instead. Idle connections close after a while, and
// a request that stops arriving half-way sooner.
class HttpListener : public QTcpServer {
    Q_OBJECT

public:
    struct Limits {
        int maxConnections = 4096;
        int maxConnectionsPerAddress = 512;
        // A kept-alive connection with no request, and a request that makes no progress.
        qint64 idleTimeoutMs = 60'000;
        qint64 stallTimeoutMs = 15'000;
        // Past the stall time, a request must have come at least this fast on average since its
        // first byte: a body trickled a byte at a time cannot hold its buffer for long.
        qint64 minRequestBytesPerSecond = 64 * 1024;
    };
    // Descriptors kept free of connections: the database and its journal, object files being
    // written, the event loop's own.
    static constexpr int kReservedDescriptors = 64;

    // The limits of the settings, the total held below the open-file limit (raised first to its
    // hard ceiling where it is lower).
    static Limits limitsFrom(const ServerSettings& settings);

    HttpListener(RequestDispatcher& dispatcher, WebSocketGateway& webSockets, Limits limits,
                 QObject* parent = nullptr);
    ~HttpListener() override;

    // A connection's request asked for a WebSocket: its socket goes to the gateway and stays
    // counted here until it closes.
    void upgraded(QTcpSocket* socket);
    int connectionCount() const { return int(m_entries.size()); }
    const Limits& limits() const { return m_limits; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Entry {
        QPointer<QTcpSocket> socket;
        QHostAddress address;
        qint64 lastActivityMs = 0;
        QPointer<HttpConnection> http;
        bool webSocket = false;
        // A logged-in WebSocket session: never closed to make room.
        bool held = false;
    };

    void track(QTcpSocket* socket, const QHostAddress& address, HttpConnection* connection);
    void forget(QTcpSocket* socket);
    void touch(QTcpSocket* socket);
    void hold(QTcpSocket* socket);
    bool makeRoom(const QHostAddress& address);
    // Closes the quietest connection that may be closed (of `address` when it is given).
    bool evictQuietest(const QHostAddress* address);
    static bool mayEvict(const Entry& entry);
    void close(const Entry& entry);
    void sweep();
    qint64 nowMs() const { return m_clock.elapsed(); }

    RequestDispatcher& m_dispatcher;
    WebSocketGateway& m_webSockets;
    Limits m_limits;
    QHash<QTcpSocket*, Entry> m_entries;
    QHash<QHostAddress, int> m_perAddress;
    QTimer m_sweep;
    QElapsedTimer m_clock;
};

} // namespace localserver
