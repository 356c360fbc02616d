#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QAbstractHttpServer;
class QWebSocket;

namespace localserver {

class WebSocketService;

// Hands WebSocket connections upgraded by the HTTP server to the service of their path. Qt 6.4
// upgrades on any path before we see it, so a connection without a service (or from outside
// loopback) is closed right away with a close reason.
class WebSocketGateway : public QObject {
    Q_OBJECT

public:
    explicit WebSocketGateway(QObject* parent = nullptr);

    void addService(WebSocketService* service);
    void attach(QAbstractHttpServer* server);

private:
    void takePendingConnections();
    static void closeAndDispose(QWebSocket* socket, const QString& reason);

    QAbstractHttpServer* m_server = nullptr;
    QHash<QString, WebSocketService*> m_services;
};

} // namespace localserver
