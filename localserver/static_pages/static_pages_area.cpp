/*
 * Serves the agreement documents as HTML from the Qt resources of the program. One GET route hands
 * its two path arguments to agreementPage, which checks them against fixed lists and reads the
 * matching resource. The handler is a free function, since it needs no state of the area.
 */
#include "localserver/static_pages/static_pages_area.h"

#include "localserver/http/api_error.h"
#include "localserver/http/api_request.h"
#include "localserver/http/api_response.h"
#include "localserver/http/api_router.h"

#include <QFile>

namespace localserver {

namespace {

constexpr const char* kHtmlContentType = "text/html; charset=utf-8";

const QStringList kLanguages{QStringLiteral("zh"), QStringLiteral("ru"), QStringLiteral("en")};
const QStringList kDocuments{QStringLiteral("privacy-policy.html"),
                             QStringLiteral("terms-of-service.html")};

ApiResponse agreementPage(const ApiRequest& request)
{
    const QString language = request.pathArg(QStringLiteral("language"));
    const QString document = request.pathArg(QStringLiteral("document"));
    // Only the six known pages: the names never reach a file path unchecked.
    if (!kLanguages.contains(language) || !kDocuments.contains(document)) {
        throw ApiError::notFound(QStringLiteral("PAGE_NOT_FOUND"),
                                 QStringLiteral("no such agreement page"));
    }
    // For example, zh and privacy-policy.html give
    // :/localserver/static_pages/zh-privacy-policy.html.
    QFile page(QStringLiteral(":/localserver/static_pages/") + language + QLatin1Char('-') +
               document);
    // The name has passed both lists by now, so a failed open is the server's own error and not a
    // wrong address.
    if (!page.open(QIODevice::ReadOnly)) {
        throw ApiError::internal(QStringLiteral("agreement page missing from the build"));
    }
    return ApiResponse::raw(200, kHtmlContentType, page.readAll());
}

} // namespace

StaticPagesArea::StaticPagesArea(ServerContext& context)
{
    Q_UNUSED(context);
}

void StaticPagesArea::registerRoutes(ApiRouter& router)
{
    router.add(HttpMethod::Get, QStringLiteral("/agreements/{language}/{document}"),
               &agreementPage);
}

} // namespace localserver
