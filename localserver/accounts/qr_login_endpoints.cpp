/*
 * Maps the HTTP routes of QR sign-in onto QrLoginService and wraps its JSON in successful answers.
 * The desktop creates a ticket and polls it, known by its device id alone; the phone scans,
 * confirms or cancels, known by its token. Ticket states and their errors are left to the service.
 */
#include "localserver/accounts/qr_login_endpoints.h"

#include "localserver/accounts/account_services.h"
#include "localserver/core/server_context.h"
#include "localserver/http/api_router.h"

namespace localserver {

QrLoginEndpoints::QrLoginEndpoints(AccountServices& services)
    : m_services(services)
{}

void QrLoginEndpoints::registerRoutes(ApiRouter& router)
{
    // Each handler keeps this, so the object must outlive the router's use of these routes.
    router.api(HttpMethod::Post, QStringLiteral("/auth/qr-login/tickets"),
               [this](const ApiRequest& request) {
                   const CommonParams params = request.commonParams();
                   return ApiResponse::ok(
                       m_services.qrLogin.create(params.os, params.appVersion, params.deviceId));
               });
    // The device id of the poll goes along because the service hands the session only to the
    // device that created the ticket.
    router.api(HttpMethod::Get, QStringLiteral("/auth/qr-login/tickets/{ticket}"),
               [this](const ApiRequest& request) {
                   return ApiResponse::ok(m_services.qrLogin.status(
                       request.pathArg(QStringLiteral("ticket")), request.commonParams().deviceId));
               });
    router.api(HttpMethod::Post, QStringLiteral("/auth/qr-login/tickets/{ticket}/scan"),
               [this](const ApiRequest& request) {
                   // The user comes from the token, not from a request field, so a phone can act
                   // only as its own account. The same holds for confirm and cancel.
                   const QString userId = m_services.context.authenticate(request);
                   return ApiResponse::ok(
                       m_services.qrLogin.scan(request.pathArg(QStringLiteral("ticket")), userId));
               });
    router.api(HttpMethod::Post, QStringLiteral("/auth/qr-login/tickets/{ticket}/confirm"),
               [this](const ApiRequest& request) {
                   const QString userId = m_services.context.authenticate(request);
                   return ApiResponse::ok(m_services.qrLogin.confirm(
                       request.pathArg(QStringLiteral("ticket")), userId));
               });
    router.api(HttpMethod::Post, QStringLiteral("/auth/qr-login/tickets/{ticket}/cancel"),
               [this](const ApiRequest& request) {
                   const QString userId = m_services.context.authenticate(request);
                   return ApiResponse::ok(m_services.qrLogin.cancel(
                       request.pathArg(QStringLiteral("ticket")), userId));
               });
}

} // namespace localserver
