/*
 * Serves the slider captcha over HTTP: two GET routes send bundled HTML, and two POST routes hand
 * JSON fields to a CaptchaLedger and return its answer. The page asks for a challenge first, then
 * posts the lot number and a position to the verify route. The pass it earns is spent later
 * through the CaptchaPassVerifier service, which is the same ledger, so the routes and the pass
 * check share one state.
 */
#include "localserver/captcha/captcha_area.h"

#include "localserver/core/server_context.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_router.h"
#include "localserver/http/json_fields.h"

#include <QFile>

#include <stdexcept>

namespace localserver {

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";

QByteArray resourceText(const QString& path)
{
    QFile file(path);
    // Throws a plain runtime_error and not an ApiError, since the paths are fixed in this code and
    // no request field can cause the failure.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing captcha resource");
    return file.readAll();
}

ApiResponse page(const QString& path)
{
    ApiResponse response = ApiResponse::raw(200, kHtml, resourceText(path));
    // The page runs its own script only; it is never framed by other sites.
    response.headers.append(
        qMakePair(QByteArrayLiteral("Content-Security-Policy"),
                  QByteArrayLiteral(
                      "default-src 'none'; script-src 'unsafe-inline'; "
                      "style-src 'unsafe-inline'; connect-src 'self'; frame-ancestors 'none'")));
    response.headers.append(
        qMakePair(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")));
    return response;
}

} // namespace

CaptchaArea::CaptchaArea(ServerContext& context)
    : m_ledger(context)
{
    // The pointer refers to a member, so it is valid only while this area exists.
    context.services().provide<CaptchaPassVerifier>(&m_ledger);
}

void CaptchaArea::registerRoutes(ApiRouter& router)
{
    router.add(HttpMethod::Get, QStringLiteral("/captcha/v4/page"), [](const ApiRequest&) {
        return page(QStringLiteral(":/localserver/captcha/verify.html"));
    });
    router.add(HttpMethod::Get, QStringLiteral("/captcha/v4/done"), [](const ApiRequest&) {
        return page(QStringLiteral(":/localserver/captcha/done.html"));
    });
    router.add(HttpMethod::Post, QStringLiteral("/captcha/v4/challenge"),
               [this](const ApiRequest& request) {
                   const QJsonObject body = request.jsonBody();
                   return ApiResponse::ok(m_ledger.issueChallenge(
                       JsonFields::requiredString(body, QStringLiteral("captcha_id"))));
               });
    router.add(HttpMethod::Post, QStringLiteral("/captcha/v4/verify"),
               [this](const ApiRequest& request) {
                   const QJsonObject body = request.jsonBody();
                   const QJsonValue position = body.value(QStringLiteral("position"));
                   if (!position.isDouble())
                       throw ApiError::invalidRequest(QStringLiteral("position is not a number"));
                   return ApiResponse::ok(m_ledger.answerChallenge(
                       JsonFields::requiredString(body, QStringLiteral("captcha_id")),
                       JsonFields::requiredString(body, QStringLiteral("lot_number")),
                       position.toDouble()));
               });
}

// Drops open puzzles and unspent passes. The signing key stays, but an old pass still fails
// because its entry is gone.
void CaptchaArea::resetState()
{
    m_ledger.reset();
}

} // namespace localserver
