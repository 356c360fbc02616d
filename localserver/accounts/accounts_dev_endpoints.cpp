/*
 * Lets a developer look into and steer the accounts services over HTTP: read the codes sent,
 * switch the captcha service off, play the phone in a QR sign-in, and expire or revoke tokens. The
 * handlers hold no state of their own; they turn path, query and body into a call on the shared
 * AccountServices and wrap the result as JSON. Bad input and unknown users leave a handler as a
 * thrown ApiError before any service is changed.
 */
#include "localserver/accounts/accounts_dev_endpoints.h"

#include "localserver/accounts/account_services.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_router.h"
#include "localserver/http/json_fields.h"
#include "localserver/http/page_request.h"

#include <QJsonArray>

namespace localserver {

namespace {

// A missing kind means all tokens, but an unknown one is refused, so a misspelt "acces" does not
// end up acting on every token of the user.
SessionStore::TokenKind tokenKind(const ApiRequest& request)
{
    const QString kind = JsonFields::optionalString(request.jsonBody(), QStringLiteral("kind"))
                             .value_or(QStringLiteral("all"));
    if (kind == QLatin1String("access"))
        return SessionStore::TokenKind::Access;
    if (kind == QLatin1String("refresh"))
        return SessionStore::TokenKind::Refresh;
    if (kind == QLatin1String("all"))
        return SessionStore::TokenKind::All;
    throw ApiError::invalidRequest(QStringLiteral("kind must be access, refresh or all"));
}

} // namespace

AccountsDevEndpoints::AccountsDevEndpoints(AccountServices& services)
    : m_services(services)
{}

UserRecord AccountsDevEndpoints::requireUser(const QString& idOrPhone)
{
    // The leading plus sign decides the lookup: "+" goes to the phone column, anything else is
    // taken as an id. Throwing on no match lets the handlers use the record without a check of
    // their own.
    const std::optional<UserRecord> user = idOrPhone.startsWith(QLatin1Char('+'))
                                               ? m_services.users.findByPhone(idOrPhone)
                                               : m_services.users.findById(idOrPhone);
    if (!user)
        throw ApiError::notFound(QStringLiteral("USER_NOT_FOUND"),
                                 QStringLiteral("no such user: ") + idOrPhone);
    return *user;
}

void AccountsDevEndpoints::registerRoutes(ApiRouter& router)
{
    // The handlers registered here capture this, so the object must outlive the router's use of
    // them.
    router.add(HttpMethod::Get, QStringLiteral("/__dev/sms-outbox"),
               [this](const ApiRequest& request) {
                   QJsonArray items;
                   for (const PhoneCodeService::OutboxEntry& entry :
                        m_services.codes.outbox(request.queryValue(QStringLiteral("phone"))))
                       items.append(entry.toJson());
                   return ApiResponse::ok({{QStringLiteral("items"), items}});
               });
    router.add(HttpMethod::Delete, QStringLiteral("/__dev/sms-outbox"), [this](const ApiRequest&) {
        m_services.codes.clearOutbox();
        return ApiResponse::ok();
    });

    // Shared by GET and POST, so a POST answers with the state read back after the change. The
    // POST handler keeps its own copy, because this local is gone once registerRoutes returns.
    const auto captchaState = [this](const ApiRequest&) {
        return ApiResponse::ok(
            {{QStringLiteral("unavailable"), m_services.captcha.isUnavailable()}});
    };
    router.add(HttpMethod::Get, QStringLiteral("/__dev/captcha"), captchaState);
    router.add(HttpMethod::Post, QStringLiteral("/__dev/captcha"),
               [this, captchaState](const ApiRequest& request) {
                   const auto unavailable =
                       JsonFields::optionalBool(request.jsonBody(), QStringLiteral("unavailable"));
                   // Absent and false are different: false switches the captcha service back on,
                   // while a body without the field is refused and leaves the switch as it was.
                   if (!unavailable)
                       throw ApiError::invalidRequest(QStringLiteral("unavailable is required"));
                   m_services.captcha.setUnavailable(*unavailable);
                   return captchaState(request);
               });

    router.add(HttpMethod::Get, QStringLiteral("/__dev/qr-login/tickets"),
               [this](const ApiRequest& request) {
                   const PageRequest page = PageRequest::fromQuery(request, 20);
                   QJsonArray items;
                   for (const QrLoginService::TicketView& ticket :
                        m_services.qrLogin.recentTickets(page.limit))
                       items.append(ticket.toJson());
                   return ApiResponse::ok({{QStringLiteral("items"), items}});
               });
    using Action = QJsonObject (QrLoginService::*)(const QString&, const QString&);
    // The three steps share one signature, so a table of member pointers yields three routes from
    // one handler; the entry "scan", for example, becomes /__dev/qr-login/tickets/{ticket}/scan. A
    // new step with the same signature needs only a row here.
    const QList<QPair<QString, Action>> actions{
        {QStringLiteral("scan"), &QrLoginService::scan},
        {QStringLiteral("confirm"), &QrLoginService::confirm},
        {QStringLiteral("cancel"), &QrLoginService::cancel},
    };
    for (const auto& [name, action] : actions) {
        // The action is captured by value, since the table ends with this function while the
        // handler is called later.
        router.add(HttpMethod::Post, QStringLiteral("/__dev/qr-login/tickets/{ticket}/") + name,
                   [this, action](const ApiRequest& request) {
                       // The user is resolved first, so an unknown one is reported without
                       // touching the ticket. The service gets the id from the record, even when
                       // the body gave a phone number.
                       const UserRecord user = requireUser(
                           JsonFields::requiredString(request.jsonBody(), QStringLiteral("user")));
                       return ApiResponse::ok((m_services.qrLogin.*action)(
                           request.pathArg(QStringLiteral("ticket")), user.id));
                   });
    }

    router.add(HttpMethod::Post, QStringLiteral("/__dev/users/{user}/tokens/expire"),
               [this](const ApiRequest& request) {
                   const UserRecord user = requireUser(request.pathArg(QStringLiteral("user")));
                   // tokenKind runs before the store is called, so a bad kind changes no token. As
                   // the user was looked up earlier still, a request wrong in both ways is
                   // answered with USER_NOT_FOUND.
                   const int count =
                       m_services.sessions.expireUserTokens(user.id, tokenKind(request));
                   return ApiResponse::ok({{QStringLiteral("tokens"), count}});
               });
    router.add(HttpMethod::Post, QStringLiteral("/__dev/users/{user}/tokens/revoke"),
               [this](const ApiRequest& request) {
                   const UserRecord user = requireUser(request.pathArg(QStringLiteral("user")));
                   const int count =
                       m_services.sessions.revokeUserTokens(user.id, tokenKind(request));
                   return ApiResponse::ok({{QStringLiteral("tokens"), count}});
               });
}

} // namespace localserver
