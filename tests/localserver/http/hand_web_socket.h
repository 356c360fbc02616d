#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QTcpSocket>

#include <optional>

// A WebSocket spoken by hand over a plain TCP socket, so that a test decides when, and whether,
// the server's frames are read (QWebSocket always reads them).
class HandWebSocket {
public:
    // Connects and completes the handshake on `path`; reads nothing past the server's answer.
    bool open(quint16 port, const QByteArray& path = "/im/ws", int timeoutMs = 10000);
    bool isOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // One masked text frame, written without waiting.
    void sendText(const QByteArray& payload);
    // Sends a request and reads frames until its answer comes (empty when none came in time).
    QJsonObject request(const QString& op, const QJsonObject& params, int timeoutMs = 10000);
    QTcpSocket& socket() { return m_socket; }

private:
    std::optional<QByteArray> takeFrame();

    QTcpSocket m_socket;
    QByteArray m_received;
    qint64 m_nextId = 1;
};
