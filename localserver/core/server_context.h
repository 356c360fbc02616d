#pragma once

#include "localserver/core/database.h"
#include "localserver/core/server_clock.h"
#include "localserver/core/server_settings.h"
#include "localserver/core/service_registry.h"
#include "localserver/http/fault_injector.h"
#include "localserver/websocket/web_socket_gateway.h"

#include <QString>
#include <QUrl>

namespace localserver {

class ApiRequest;

// What every area shares: settings, the clock, the database, the fault table, the service
// registry and the WebSocket gateway. Owned by LocalServer and handed to each area's constructor.
class ServerContext {
public:
    explicit ServerContext(ServerSettings settings);
    ServerContext(const ServerContext&) = delete;
    ServerContext& operator=(const ServerContext&) = delete;

    const ServerSettings& settings() const { return m_settings; }
    ServerClock& clock() { return m_clock; }
    Database& database() { return m_database; }
    FaultInjector& faults() { return m_faults; }
    ServiceRegistry& services() { return m_services; }
    WebSocketGateway& webSockets() { return m_webSockets; }

    bool devMode() const { return m_settings.devMode(); }
    QString devKey() const { return m_devKey; }
    void setDevKey(const QString& key) { m_devKey = key; }
    // Where the server listens ("http://127.0.0.1:<port>"), known once it listens; areas build
    // absolute addresses of their own pages on it.
    QUrl baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QUrl& url) { m_baseUrl = url; }

    // The signed-in user of a request that must carry "Authorization: Bearer <access token>".
    // Throws ApiError 401 UNAUTHORIZED when the header is missing or the token is unknown, expired
    // or revoked.
    QString authenticate(const ApiRequest& request);

private:
    ServerSettings m_settings;
    ServerClock m_clock;
    Database m_database;
    FaultInjector m_faults;
    ServiceRegistry m_services;
    WebSocketGateway m_webSockets;
    QString m_devKey;
    QUrl m_baseUrl;
};

} // namespace localserver
