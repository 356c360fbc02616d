#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWebSocketServer>

#include <functional>

class QTcpSocket;
class QWebSocket;

namespace localserver {

class WebSocketService;

// Turns connections whose request asks for a WebSocket into WebSocket sessions and hands each to
// the service of its path. A connection on a path without a service (or from outside loopback) is
// closed right away with a close reason. Every socket gets its frame and message limits before a
// frame of it is read: kUnheldMessageBytes until its session belongs to someone (hold), then the
// service's own. A frame that announces more is refused at its header, so no client can make the
// server buffer more than that, and one that has not logged in hardly anything.
class WebSocketGateway : public QObject {
    Q_OBJECT

public:
    explicit WebSocketGateway(QObject* parent = nullptr);
    ~WebSocketGateway() override;

    void addService(WebSocketService* service);
    // Takes a connection whose upgrade request is still unread in the socket; the gateway owns
    // the socket from here.
    void upgrade(QTcpSocket* socket);
    // The session on `socket` belongs to someone now (it logged in): it may send what its service
    // takes, and its connection is no longer one the server may close to make room for others.
    void hold(QWebSocket* socket);
    // Told which connection to hold (the HTTP listener, which counts connections).
    void setHoldHandler(std::function<void(QTcpSocket*)> handler);

    // What a session may send before it belongs to someone (a login is a few hundred bytes).
    static constexpr quint64 kUnheldMessageBytes = 64 * 1024;

private:
    using PeerKey = QPair<QHostAddress, quint16>;
    struct Session {
        QPointer<QTcpSocket> connection;
        quint64 maxMessageBytes = kUnheldMessageBytes;
    };

    static void limit(QWebSocket* socket, QTcpSocket* connection, quint64 maxMessageBytes);

    void takePendingConnections();
    static void closeAndDispose(QWebSocket* socket, const QString& reason);

    QWebSocketServer m_server;
    QHash<QString, WebSocketService*> m_services;
    // Connections between the upgrade request and the session, by the peer's address and port.
    QHash<PeerKey, QPointer<QTcpSocket>> m_upgrading;
    QHash<QWebSocket*, Session> m_sessions;
    std::function<void(QTcpSocket*)> m_hold;
};

} // namespace localserver
