/*
 * Declares the schema of user reports and passes route registration on to ReportEndpoints, which
 * does the work on the table.
 */
#include "localserver/reports/reports_area.h"

namespace localserver {

ReportsArea::ReportsArea(ServerContext& context)
    : m_reports(context)
{}

QList<Migration> ReportsArea::migrations() const
{
    // Both references to users are declared to cascade, so that a deleted user takes along the
    // reports they made and those made about them. The index of version 2 fits the lookups by
    // reporter and time in ReportEndpoints::submit.
    return {
        {area(),
         1,
         {
             QStringLiteral("CREATE TABLE user_reports ("
                            "id TEXT PRIMARY KEY, "
                            "reporter_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
                            "target_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
                            "reason TEXT NOT NULL, "
                            "description TEXT, "
                            "created_at TEXT NOT NULL)"),
             QStringLiteral("CREATE INDEX user_reports_by_target ON "
                            "user_reports(target_id, created_at)"),
         }},
        {area(),
         2,
         {
             QStringLiteral("CREATE INDEX user_reports_by_reporter ON "
                            "user_reports(reporter_id, created_at)"),
         }},
    };
}

void ReportsArea::registerRoutes(ApiRouter& router)
{
    m_reports.registerRoutes(router);
}

} // namespace localserver
