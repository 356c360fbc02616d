/*
 * Answers the update check and renders the HTML page of a single release. The check validates the
 * query, asks the store for the newest release of the platform and channel, and compares builds.
 * When that release has no store URL, the answer points to the page path on this server, which
 * storePage then resolves with the same platform, channel and build. Nothing here changes the
 * store.
 */
#include "localserver/app_update/app_update_endpoints.h"

#include "localserver/app_update/release_store.h"
#include "localserver/http/api_error.h"

#include <QRegularExpression>

namespace localserver {

namespace {

// The caller's build: a decimal number from 0 up.
qint64 callerBuild(const ApiRequest& request)
{
    // An empty or non-numeric text fails the parse, while "-1" parses and is stopped by the range
    // test.
    bool ok = false;
    const qint64 build = request.queryValue(QStringLiteral("build")).toLongLong(&ok, 10);
    if (!ok || build < 0) {
        throw ApiError::invalidRequest(QStringLiteral("build must be a whole number from 0 up"));
    }
    return build;
}

// Trimming makes a value of blanks count as missing, and the trimmed text is what the store lookup
// receives.
QString requiredQuery(const ApiRequest& request, const QString& key)
{
    const QString value = request.queryValue(key).trimmed();
    if (value.isEmpty()) {
        throw ApiError::invalidRequest(key + QStringLiteral(" is required"));
    }
    return value;
}

// This server's origin as the caller reached it; a Host header of anything but a host name
// and port is not echoed into an address the client will open.
QString ownOrigin(const ApiRequest& request)
{
    static const QRegularExpression hostPattern(QStringLiteral("^[A-Za-z0-9.-]+(:[0-9]{1,5})?$"));
    const QString host = QString::fromLatin1(request.header("host"));
    return QStringLiteral("http://") +
           (hostPattern.match(host).hasMatch() ? host : QStringLiteral("127.0.0.1"));
}

// Platform and channel are free text, so they are percent-encoded: a slash becomes %2F instead of
// adding a segment the /store route does not have.
QString storePagePath(const ReleaseRecord& release)
{
    return QStringLiteral("/store/") +
           QString::fromLatin1(QUrl::toPercentEncoding(release.platform)) + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(release.channel)) + QLatin1Char('/') +
           QString::number(release.build);
}

} // namespace

AppUpdateEndpoints::AppUpdateEndpoints(ReleaseStore& releases)
    : m_releases(releases)
{}

// The parameters are checked before the store is queried, so a bad request costs no database work.
ApiResponse AppUpdateEndpoints::check(const ApiRequest& request) const
{
    const QString platform = requiredQuery(request, QStringLiteral("platform"));
    const QString channel = requiredQuery(request, QStringLiteral("channel"));
    const qint64 build = callerBuild(request);

    const std::optional<ReleaseRecord> newest = m_releases.newest(platform, channel);
    // An equal build is no update: with build 5 as the newest, callers at 5 and 6 both stop here.
    // This also means the newest build is never forced, whatever its minimum supported build says.
    if (!newest || newest->build <= build) {
        return ApiResponse::ok(
            {{QStringLiteral("has_update"), false}, {QStringLiteral("force"), false}});
    }
    const QString storeUrl =
        newest->storeUrl.isEmpty() ? ownOrigin(request) + storePagePath(*newest) : newest->storeUrl;
    // With newest build 5 and minimum 3, a caller at 2 is forced, while callers at 3 and 4 may
    // decline.
    return ApiResponse::ok({{QStringLiteral("has_update"), true},
                            {QStringLiteral("force"), build < newest->minSupportedBuild},
                            {QStringLiteral("release"), newest->toClientJson(storeUrl)}});
}

ApiResponse AppUpdateEndpoints::storePage(const ApiRequest& request) const
{
    bool ok = false;
    const qint64 build = request.pathArg(QStringLiteral("build")).toLongLong(&ok, 10);
    // An unreadable build skips the lookup and ends in the same not-found error as a release that
    // does not exist.
    const std::optional<ReleaseRecord> release =
        ok ? m_releases.find(request.pathArg(QStringLiteral("platform")),
                             request.pathArg(QStringLiteral("channel")), build)
           : std::nullopt;
    if (!release) {
        throw ApiError::notFound(QStringLiteral("RELEASE_NOT_FOUND"),
                                 QStringLiteral("no such release"));
    }
    // The map yields languages in key order. Keys and texts come from the published body, so both
    // are escaped before they enter the markup.
    QString notes;
    for (auto it = release->notes.begin(); it != release->notes.end(); ++it) {
        notes += QStringLiteral("<li><b>") + it.key().toHtmlEscaped() + QStringLiteral("</b>: ") +
                 it.value().toHtmlEscaped() + QStringLiteral("</li>\n");
    }
    // The five texts go into one arg() call, which replaces the markers in a single pass; with
    // chained calls, a "%2" inside a version or note would be replaced too.
    const QString page =
        QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                       "<title>Varmesh %1</title></head>\n<body style=\"font-family: sans-serif; "
                       "padding: 24px\">\n<p style=\"color: #B91C1C\">Stand-in store page of the "
                       "Varmesh local server: nothing can be downloaded here.</p>\n"
                       "<h1>Varmesh %1</h1>\n<p>Build %2 for %3 (%4)</p>\n<ul>\n%5</ul>\n"
                       "</body></html>\n")
            .arg(release->version.toHtmlEscaped(), QString::number(release->build),
                 release->platform.toHtmlEscaped(), release->channel.toHtmlEscaped(), notes);
    return ApiResponse::raw(200, "text/html; charset=utf-8", page.toUtf8());
}

} // namespace localserver
