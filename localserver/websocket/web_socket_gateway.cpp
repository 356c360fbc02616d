#include "localserver/websocket/web_socket_gateway.h"

#include "localserver/core/server_log.h"
#include "localserver/websocket/web_socket_service.h"

#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>

namespace localserver {

namespace {

constexpr int kCloseGraceMs = 5000;
// A frame's header and mask on top of its payload, and room for the next frame's start.
constexpr qint64 kFrameOverheadBytes = 64 * 1024;

} // namespace

WebSocketGateway::WebSocketGateway(QObject* parent)
    : QObject(parent)
    , m_server(QStringLiteral("varmesh-localserver"), QWebSocketServer::NonSecureMode)
{
    connect(&m_server, &QWebSocketServer::newConnection, this,
            &WebSocketGateway::takePendingConnections);
}

WebSocketGateway::~WebSocketGateway() = default;

void WebSocketGateway::addService(WebSocketService* service)
{
    m_services.insert(service->webSocketPath(), service);
}

void WebSocketGateway::setHoldHandler(std::function<void(QTcpSocket*)> handler)
{
    m_hold = std::move(handler);
}

void WebSocketGateway::upgrade(QTcpSocket* socket)
{
    const PeerKey key{socket->peerAddress(), socket->peerPort()};
    m_upgrading.insert(key, socket);
    // A handshake that fails closes and deletes the socket; its key goes with it.
    connect(socket, &QObject::destroyed, this, [this, key] { m_upgrading.remove(key); });
    // The handshake is answered on a later turn of the event loop; the session arrives through
    // QWebSocketServer::newConnection, before any frame of it is read.
    m_server.handleConnection(socket);
}

void WebSocketGateway::limit(QWebSocket* socket, QTcpSocket* connection, quint64 maxMessageBytes)
{
    socket->setMaxAllowedIncomingFrameSize(maxMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(maxMessageBytes);
    // A frame is read only once all of it is buffered; the buffer holds one and no more.
    if (connection)
        connection->setReadBufferSize(qint64(maxMessageBytes) + kFrameOverheadBytes);
}

void WebSocketGateway::hold(QWebSocket* socket)
{
    const auto it = m_sessions.constFind(socket);
    if (it == m_sessions.constEnd())
        return;
    limit(socket, it->connection, it->maxMessageBytes);
    if (it->connection && m_hold)
        m_hold(it->connection);
}

void WebSocketGateway::takePendingConnections()
{
    while (m_server.hasPendingConnections()) {
        QWebSocket* socket = m_server.nextPendingConnection();
        if (!socket)
            break;
        const QPointer<QTcpSocket> connection =
            m_upgrading.take({socket->peerAddress(), socket->peerPort()});
        const QString path = socket->requestUrl().path();
        WebSocketService* service = m_services.value(path);
        const quint64 maxMessage = service ? service->maxIncomingMessageBytes() : 0;
        limit(socket, connection, std::min(maxMessage, kUnheldMessageBytes));
        m_sessions.insert(socket, Session{connection, std::max(maxMessage, kUnheldMessageBytes)});
        connect(socket, &QObject::destroyed, this, [this, socket] { m_sessions.remove(socket); });
        if (!socket->peerAddress().isLoopback()) {
            closeAndDispose(socket, QStringLiteral("loopback only"));
            continue;
        }
        if (!service) {
            qCInfo(lcServer) << "WebSocket upgrade on" << path << "has no service; closing";
            closeAndDispose(socket, QStringLiteral("no service at ") + path);
            continue;
        }
        service->acceptConnection(std::unique_ptr<QWebSocket>(socket));
    }
}

void WebSocketGateway::closeAndDispose(QWebSocket* socket, const QString& reason)
{
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    // A peer that never answers the close frame must not keep the socket forever.
    QTimer::singleShot(kCloseGraceMs, socket, &QObject::deleteLater);
    socket->close(QWebSocketProtocol::CloseCodeGoingAway, reason);
}

} // namespace localserver
