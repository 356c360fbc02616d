/*
 * Connects the release table to HTTP: it declares the schema, registers the client and development
 * routes, and publishes the first release. Client requests go to AppUpdateEndpoints, while the
 * development routes act on the ReleaseStore directly. Both use the same store, so a release
 * published or removed through a development route shows in the next update check.
 */
#include "localserver/app_update/app_update_area.h"

#include "localserver/core/server_context.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_router.h"

#include <QJsonArray>

namespace localserver {

// The endpoints keep a reference to m_releases, so m_releases must stay declared before
// m_endpoints in the class.
AppUpdateArea::AppUpdateArea(ServerContext& context)
    : m_releases(context.database(), context.clock())
    , m_endpoints(m_releases)
{}

// The index is not unique, so one build can be published more than once; the store then prefers
// the highest id. AUTOINCREMENT keeps the id of a deleted release from being given to a later one.
QList<Migration> AppUpdateArea::migrations() const
{
    return {Migration{area(),
                      1,
                      {QStringLiteral("CREATE TABLE app_releases ("
                                      "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                      "platform TEXT NOT NULL, channel TEXT NOT NULL, "
                                      "build INTEGER NOT NULL, version TEXT NOT NULL, "
                                      "notes_json TEXT NOT NULL, store_url TEXT NOT NULL, "
                                      "download_url TEXT NOT NULL, file_sha256 TEXT NOT NULL, "
                                      "file_size INTEGER NOT NULL, "
                                      "min_supported_build INTEGER NOT NULL, "
                                      "created_at TEXT NOT NULL)"),
                       QStringLiteral("CREATE INDEX app_releases_target ON app_releases "
                                      "(platform, channel, build)")}}};
}

// Routes added with api() are served under the /api/app/v1 prefix, those added with add() under
// the path as written. The handlers capture this, so the area must outlive their use by the
// router.
void AppUpdateArea::registerRoutes(ApiRouter& router)
{
    router.api(HttpMethod::Get, QStringLiteral("/app-version/check"),
               [this](const ApiRequest& request) { return m_endpoints.check(request); });
    router.add(HttpMethod::Get, QStringLiteral("/store/{platform}/{channel}/{build}"),
               [this](const ApiRequest& request) { return m_endpoints.storePage(request); });

    const QString releases = QStringLiteral("/__dev/app-releases");
    router.add(HttpMethod::Get, releases, [this](const ApiRequest&) {
        QJsonArray items;
        for (const ReleaseRecord& release : m_releases.all()) {
            items.append(release.toDevJson());
        }
        return ApiResponse::ok({{QStringLiteral("items"), items}});
    });
    // The body is parsed before publish runs, so a rejected body stores nothing. The answer
    // carries the id and creation time that publish filled in.
    router.add(HttpMethod::Post, releases, [this](const ApiRequest& request) {
        return ApiResponse::ok(
            m_releases.publish(ReleaseRecord::fromDevJson(request.jsonBody())).toDevJson());
    });
    router.add(HttpMethod::Delete, releases, [this](const ApiRequest&) {
        m_releases.clear();
        return ApiResponse::ok();
    });
    router.add(HttpMethod::Delete, releases + QStringLiteral("/{id}"),
               [this](const ApiRequest& request) {
                   bool ok = false;
                   // The id must parse as a decimal number. For "abc" ok is false and remove is
                   // not called, so the caller gets the same not-found error as for an unknown id.
                   const qint64 id = request.pathArg(QStringLiteral("id")).toLongLong(&ok, 10);
                   if (!ok || !m_releases.remove(id)) {
                       throw ApiError::notFound(QStringLiteral("RELEASE_NOT_FOUND"),
                                                QStringLiteral("no such release"));
                   }
                   return ApiResponse::ok();
               });
}

// The store URL stays empty, so this release is offered with its page on this server. A caller at
// build 0 is offered it without force, since the minimum supported build stays 0; a caller at
// build 1 is told there is no update.
void AppUpdateArea::seed()
{
    ReleaseRecord release;
    release.platform = QStringLiteral("macos");
    release.channel = QStringLiteral("store");
    release.build = 1;
    release.version = QStringLiteral("1.0.0");
    release.notes = {{QStringLiteral("zh"), QStringLiteral("首个版本。")},
                     {QStringLiteral("ru"), QStringLiteral("Первая версия.")},
                     {QStringLiteral("en"), QStringLiteral("The first release.")}};
    m_releases.publish(release);
}

} // namespace localserver
