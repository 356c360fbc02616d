#pragma once

#include "localserver/core/endpoints.h"

#include <functional>

namespace localserver {

class ApiRequest;
struct ApiResponse;
class ServerContext;

// The development surface shared by all areas (development mode only, X-Dev-Key):
//   POST   /__dev/reset          {"seed": true}  empties every table, clears faults and the clock
//   GET    /__dev/clock          the server's now, offset and frozen state
//   POST   /__dev/clock          {"offset_seconds"} | {"advance_seconds"} | {"frozen_at": ISO}
//                                | {"freeze": true|false} | {"reset": true}
//   GET    /__dev/faults         the injected faults
//   POST   /__dev/faults         {"method", "path", "status", "code", "message", "delay_ms",
//   "count"} DELETE /__dev/faults         removes all DELETE /__dev/faults/{id}    removes one
class DevControlEndpoints : public Endpoints {
public:
    using ResetData = std::function<void(bool seed)>;

    DevControlEndpoints(ServerContext& context, ResetData resetData);

    QString area() const override { return QStringLiteral("dev"); }
    void registerRoutes(ApiRouter& router) override;

private:
    ApiResponse clockState() const;
    ApiResponse changeClock(const ApiRequest& request);
    ApiResponse addFault(const ApiRequest& request);
    ApiResponse removeFault(const ApiRequest& request);

    ServerContext& m_context;
    ResetData m_resetData;
};

} // namespace localserver
