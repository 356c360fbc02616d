#pragma once

#include "localserver/core/endpoints.h"
#include "localserver/reports/report_endpoints.h"

namespace localserver {

class ServerContext;

// Users' reports of other users. They are only kept: nothing changes for the reported user.
class ReportsArea : public Endpoints {
public:
    explicit ReportsArea(ServerContext& context);

    QString area() const override { return QStringLiteral("reports"); }
    QList<Migration> migrations() const override;
    void registerRoutes(ApiRouter& router) override;

private:
    ReportEndpoints m_reports;
};

} // namespace localserver
