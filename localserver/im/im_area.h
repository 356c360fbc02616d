#pragma once

#include "localserver/core/endpoints.h"
#include "localserver/websocket/web_socket_service.h"

#include <memory>

namespace localserver {
class ApiRequest;
struct ApiResponse;
class ServerContext;
} // namespace localserver

namespace localserver::im {

class ImService;

// The IM service as an area of the local server: its tables, its WebSocket path, the IM user
// signature endpoint of the backend API, a few development routes, and the administrator
// interface (ImAdmin) that other areas find in the service registry.
class ImArea : public Endpoints, public WebSocketService {
public:
    explicit ImArea(ServerContext& context);
    ~ImArea() override;

    QString area() const override { return QStringLiteral("im"); }
    QList<Migration> migrations() const override;
    void start() override;
    void registerRoutes(ApiRouter& router) override;
    void resetState() override;

    QString webSocketPath() const override;
    quint64 maxIncomingMessageBytes() const override;
    void acceptConnection(std::unique_ptr<QWebSocket> socket) override;

    ImService& service() { return *m_service; }

private:
    ApiResponse userSig(const ApiRequest& request);

    ServerContext& m_context;
    std::unique_ptr<ImService> m_service;
};

} // namespace localserver::im
