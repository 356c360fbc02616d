#pragma once

#include <QString>
#include <QWebSocket>

#include <memory>

namespace localserver {

// The path the IM service's sessions connect to (ws://127.0.0.1:PORT/im/ws).
inline constexpr const char* kImWebSocketPath = "/im/ws";

// A service reached by WebSocket upgrade on the server's port. It registers itself with
// `context.webSockets().addService(this)` and then receives every connection upgraded on its path;
// it owns the socket from then on. Connections on a path without a service are closed with a
// close reason.
class WebSocketService {
public:
    virtual ~WebSocketService() = default;
    virtual QString webSocketPath() const = 0;
    // The largest message (and frame) a client may send; larger ones end the connection as soon
    // as their header says so, before their payload is buffered.
    virtual quint64 maxIncomingMessageBytes() const = 0;
    virtual void acceptConnection(std::unique_ptr<QWebSocket> socket) = 0;
};

} // namespace localserver
