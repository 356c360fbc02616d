#pragma once

#include "localserver/app_update/app_update_endpoints.h"
#include "localserver/app_update/release_store.h"
#include "localserver/core/endpoints.h"

namespace localserver {

class ServerContext;

// The update check over a releases table, with a stand-in store page per release, and the
// development surface that edits the table, so the optional, skipped and forced dialogs can all
// be shown:
//   GET    /__dev/app-releases          every release
//   POST   /__dev/app-releases          publish {"platform": "macos", "channel": "store",
//                                        "build": 2, "version": "1.1.0", "notes": {"en": ...},
//                                        "min_supported_build": 0, "store_url": ""}
//   DELETE /__dev/app-releases          remove all
//   DELETE /__dev/app-releases/{id}     remove one
// The seed publishes the running program's release (macos, store, build 1, "1.0.0").
class AppUpdateArea final : public Endpoints {
public:
    explicit AppUpdateArea(ServerContext& context);

    QString area() const override { return QStringLiteral("app_update"); }
    QList<Migration> migrations() const override;
    void registerRoutes(ApiRouter& router) override;
    void seed() override;

private:
    ReleaseStore m_releases;
    AppUpdateEndpoints m_endpoints;
};

} // namespace localserver
