#include "localserver/websocket/web_socket_gateway.h"

#include "localserver/core/server_log.h"
#include "localserver/websocket/web_socket_service.h"

#include <QAbstractHttpServer>
#include <QTimer>
#include <QWebSocket>

namespace localserver {

namespace {

constexpr int kCloseGraceMs = 5000;

} // namespace

WebSocketGateway::WebSocketGateway(QObject* parent)
    : QObject(parent)
{}

void WebSocketGateway::addService(WebSocketService* service)
{
    m_services.insert(service->webSocketPath(), service);
}

void WebSocketGateway::attach(QAbstractHttpServer* server)
{
    m_server = server;
    connect(server, &QAbstractHttpServer::newWebSocketConnection, this,
            &WebSocketGateway::takePendingConnections);
}

void WebSocketGateway::takePendingConnections()
{
    while (m_server && m_server->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_server->nextPendingWebSocketConnection();
        if (!socket)
            break;
        const QString path = socket->requestUrl().path();
        if (!socket->peerAddress().isLoopback()) {
            closeAndDispose(socket.release(), QStringLiteral("loopback only"));
            continue;
        }
        WebSocketService* service = m_services.value(path);
        if (!service) {
            qCInfo(lcServer) << "WebSocket upgrade on" << path << "has no service; closing";
            closeAndDispose(socket.release(), QStringLiteral("no service at ") + path);
            continue;
        }
        service->acceptConnection(std::move(socket));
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
