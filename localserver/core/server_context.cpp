/*
 * Builds the shared state of the server and turns a request's bearer token into a user id.
 */
#include "localserver/core/server_context.h"

#include "localserver/core/access_token_verifier.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_request.h"

namespace localserver {

// The database path is read from m_settings, so that member must stay declared before m_database.
ServerContext::ServerContext(ServerSettings settings)
    : m_settings(std::move(settings))
    , m_database(m_settings.databasePath())
{}

QString ServerContext::authenticate(const ApiRequest& request)
{
    const std::optional<QByteArray> token = request.bearerToken();
    if (!token)
        throw ApiError::unauthorized(QStringLiteral("missing access token"));
    // Looked up on each request; without a registered verifier, each token is answered with 401.
    AccessTokenVerifier* verifier = m_services.find<AccessTokenVerifier>();
    const std::optional<QString> userId =
        verifier ? verifier->userIdForAccessToken(*token) : std::nullopt;
    if (!userId)
        throw ApiError::unauthorized(QStringLiteral("invalid or expired access token"));
    return *userId;
}

} // namespace localserver
