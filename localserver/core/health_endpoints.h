#pragma once

#include "localserver/core/endpoints.h"

namespace localserver {

// GET /health and GET /api/app/v1/health: {"status": "ok"} once the server answers.
class HealthEndpoints : public Endpoints {
public:
    QString area() const override { return QStringLiteral("health"); }
    void registerRoutes(ApiRouter& router) override;
};

} // namespace localserver
