#pragma once

#include "localserver/core/endpoints.h"
#include "localserver/learn/learn_catalog.h"

namespace localserver {

class ServerContext;

// Phrase learning for signed-in callers:
//   GET /learn/scenarios?language=xx               the scenarios, titles in the language
//   GET /learn/scenarios/{scenarioId}?language=xx  one scenario with its phrases; NOT_FOUND for
//                                                  an unknown or withdrawn id
// and the development surface that withdraws a scenario:
//   POST /__dev/learn/withdrawn   {"id": text, "withdrawn": bool}
class LearnArea final : public Endpoints {
public:
    explicit LearnArea(ServerContext& context);

    QString area() const override { return QStringLiteral("learn"); }
    void registerRoutes(ApiRouter& router) override;
    void resetState() override { m_catalog.reset(); }

private:
    ServerContext& m_context;
    LearnCatalog m_catalog;
};

} // namespace localserver
