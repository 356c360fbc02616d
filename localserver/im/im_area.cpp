/*
 * Connects the IM service to the local server. The constructor builds the service from the
 * server's settings, offers its administrator interface to other areas and registers this object
 * for WebSocket connections. Sockets go straight to the service, while the HTTP handlers work
 * through the administrator interface and turn its results into responses.
 */
#include "localserver/im/im_area.h"

#include "im/message_json.h"
#include "localserver/accounts/user_store.h"
#include "localserver/core/iso_time.h"
#include "localserver/core/server_context.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_request.h"
#include "localserver/http/api_response.h"
#include "localserver/http/api_router.h"
#include "localserver/http/json_fields.h"
#include "localserver/im/im_schema.h"
#include "localserver/im/im_service.h"

#include <QJsonArray>

namespace localserver::im {

ImArea::ImArea(ServerContext& context)
    : m_context(context)
    , m_service(
          std::make_unique<ImService>(context, ImSettings::fromServerSettings(context.settings())))
{
    // The registered pointer leads into m_service, so the service must stay in place for as long
    // as other areas use it.
    context.services().provide<ImAdmin>(&m_service->admin());
    context.webSockets().addService(this);
}

// Defined here because the header merely forward-declares ImService, and unique_ptr needs the
// complete type to delete it.
ImArea::~ImArea() = default;

QList<Migration> ImArea::migrations() const
{
    return imMigrations();
}

void ImArea::start()
{
    m_service->start();
}

void ImArea::resetState()
{
    // The data is emptied and the user sessions are ended first; afterDataReset then works from
    // the emptied state.
    m_service->admin().reset();
    m_service->afterDataReset();
}

QString ImArea::webSocketPath() const
{
    return QString::fromLatin1(kImWebSocketPath);
}

// The cast comes before the multiplication, so the product is computed in 64 bits: a limit of
// 65536 gives 262144.
quint64 ImArea::maxIncomingMessageBytes() const
{
    // Frames a little above the limit are still read, to answer them with a code.
    return quint64(m_service->core().settings().maxFrameBytes) * 4;
}

void ImArea::acceptConnection(std::unique_ptr<QWebSocket> socket)
{
    m_service->accept(std::move(socket));
}

ApiResponse ImArea::userSig(const ApiRequest& request)
{
    // The id comes from authentication, not from a request field, so the signature is for the
    // caller's own account.
    const QString userId = m_context.authenticate(request);
    ImAdmin& admin = m_service->admin();
    // The IM account exists afterwards, with the backend's display name and avatar.
    if (auto* users = m_context.services().find<::localserver::UserStore>()) {
        // Without a user store or a matching user the profile step is skipped; issueUserSig still
        // makes the account.
        if (const auto user = users->findById(userId)) {
            admin.setProfile(userId, user->displayName, user->avatarUrl);
        }
    }
    const auto issued = admin.issueUserSig(userId);
    if (!issued.ok()) {
        throw ApiError(503, QStringLiteral("IM_UNAVAILABLE"), issued.desc);
    }
    // expiresAt counts seconds and toIsoTime is given milliseconds: 1700000000 is passed as
    // 1700000000000.
    return ApiResponse::ok(
        {{QStringLiteral("sdk_app_id"), issued.data->appId},
         {QStringLiteral("user_id"), issued.data->userId},
         {QStringLiteral("user_sig"), issued.data->userSig},
         {QStringLiteral("expires_in"), issued.data->expiresIn},
         {QStringLiteral("expires_at"), toIsoTime(issued.data->expiresAt * 1000)}});
}

void ImArea::registerRoutes(ApiRouter& router)
{
    router.api(HttpMethod::Get, QStringLiteral("/im/usersig"),
               [this](const ApiRequest& request) { return userSig(request); });

    // Development routes (the dispatcher guards /__dev/ paths).
    for (const bool expire : {true, false}) {
        // Both routes share one handler; `expire` is captured by value because the loop variable
        // is gone when a request arrives.
        router.add(
            HttpMethod::Post,
            expire ? QStringLiteral("/__dev/im/expire-usersig") : QStringLiteral("/__dev/im/kick"),
            [this, expire](const ApiRequest& request) {
                const QString userId =
                    JsonFields::requiredString(request.jsonBody(), QStringLiteral("user_id"));
                ImAdmin& admin = m_service->admin();
                const int ended = expire ? admin.expireUserSig(userId) : admin.kickUser(userId);
                return ApiResponse::ok({{QStringLiteral("sessions"), ended}});
            });
    }
    router.add(HttpMethod::Get, QStringLiteral("/__dev/im/messages"), [this](const ApiRequest&) {
        QJsonArray messages;
        for (const auto& message : m_service->admin().injectedMessages()) {
            messages.append(::im::messageToJson(message));
        }
        return ApiResponse::ok(
            {{QStringLiteral("items"), messages}, {QStringLiteral("total"), messages.size()}});
    });
}

} // namespace localserver::im
