/*
 * Builds the parts of the accounts area on one server context and joins a user and issued tokens
 * into a single JSON answer.
 */
#include "localserver/accounts/account_services.h"

#include "localserver/core/server_context.h"

namespace localserver {

// Members are built in the order the header declares them, so users and sessions must stay above
// qrLogin, whose constructor is handed both.
AccountServices::AccountServices(ServerContext& serverContext)
    : context(serverContext)
    , hasher(int(serverContext.settings().integer(QStringLiteral("password_iterations"),
                                                  PasswordHasher::kDefaultIterations)))
    , users(serverContext)
    , sessions(serverContext)
    , codes(serverContext)
    , captcha(serverContext)
    , qrLogin(serverContext, users, sessions)
    , signInThrottle(serverContext)
{}

QJsonObject AccountServices::sessionAnswer(const UserRecord& user, const IssuedTokens& tokens)
{
    QJsonObject answer = tokens.toJson(context.clock().nowMs());
    answer.insert(QStringLiteral("user"), user.toAuthUserJson());
    return answer;
}

} // namespace localserver
