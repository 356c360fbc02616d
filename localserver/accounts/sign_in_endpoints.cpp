/*
 * Turns the sign-in requests into calls on the account services and answers with session tokens or
 * an ApiError. Each handler checks the body first, then the phone, code, throttle or token, and
 * only then writes. Handlers that hash or verify a password are coroutines: they suspend at the
 * hasher, and state read before the wait may be stale after it. Helpers refuse by throwing, so a
 * handler's code after a check can rely on it having passed.
 */
#include "localserver/accounts/sign_in_endpoints.h"

#include "localserver/accounts/account_rules.h"
#include "localserver/accounts/account_services.h"
#include "localserver/core/server_clock.h"
#include "localserver/core/server_context.h"
#include "localserver/core/server_log.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_router.h"
#include "localserver/http/json_fields.h"

#include <QPointer>

namespace localserver {

namespace {

// A missing phone becomes an empty string and goes through the same check as a malformed one, so
// both get the same error.
QString requirePhone(const QJsonObject& body)
{
    const QString phone =
        JsonFields::optionalString(body, QStringLiteral("phone")).value_or(QString());
    if (!AccountRules::isE164Phone(phone))
        throw ApiError::invalidRequest(QStringLiteral("phone must be in E.164 form"));
    return phone;
}

// Only the length is checked here; whether the code is right is left to codes.consume.
QString requireCode(const QJsonObject& body)
{
    const QString code =
        JsonFields::optionalString(body, QStringLiteral("verification_code")).value_or(QString());
    if (!AccountRules::hasCodeLength(code))
        throw ApiError::invalidRequest(QStringLiteral("verification_code must have 6 characters"));
    return code;
}

// Registration sends the password under another key than the two password changes, while the
// confirmation key is the same for all three. The text of the problem found goes to the client as
// it is.
QString requireNewPassword(const QJsonObject& body, const QString& passwordKey)
{
    const QString password = JsonFields::optionalString(body, passwordKey).value_or(QString());
    const QString confirmation =
        JsonFields::optionalString(body, QStringLiteral("confirm_password")).value_or(QString());
    if (const std::optional<QString> problem =
            AccountRules::passwordProblem(password, confirmation))
        throw ApiError::invalidRequest(*problem);
    return password;
}

[[noreturn]] void userNotFound()
{
    throw ApiError::notFound(QStringLiteral("USER_NOT_FOUND"),
                             QStringLiteral("no account with this phone number"));
}

// Expects a language already normalized; one without its own text gets the English form. A phone
// ending in 4567 gives "User 4567".
QString defaultDisplayName(const QString& language, const QString& phone)
{
    const QString tail = phone.right(4);
    if (language == QLatin1String("zh"))
        return QStringLiteral("用户") + tail;
    if (language == QLatin1String("ru"))
        return QStringLiteral("Пользователь ") + tail;
    return QStringLiteral("User ") + tail;
}

// The pointer turns null when the SignInEndpoints object, and m_lifetime with it, is destroyed.
// After a co_await this must come before any use of a member, because `this` may be gone by then;
// the throw then unwinds through the coroutine's locals.
void requireAlive(const QPointer<QObject>& alive)
{
    if (!alive)
        throw ApiError(503, QStringLiteral("INTERNAL_ERROR"), QStringLiteral("shutting down"));
}

} // namespace

SignInEndpoints::SignInEndpoints(AccountServices& services)
    : m_services(services)
{}

// The handlers capture `this`, so the router must not call them once this object is gone. The
// routes that wait for the hasher are registered as async; the other two answer directly.
void SignInEndpoints::registerRoutes(ApiRouter& router)
{
    router.apiAsync(HttpMethod::Post, QStringLiteral("/auth/login"),
                    [this](const ApiRequest& r) { return login(r); });
    router.apiAsync(HttpMethod::Post, QStringLiteral("/auth/register"),
                    [this](const ApiRequest& r) { return registerUser(r); });
    router.apiAsync(HttpMethod::Post, QStringLiteral("/auth/password/forgot"),
                    [this](const ApiRequest& r) { return forgotPassword(r); });
    router.apiAsync(HttpMethod::Post, QStringLiteral("/auth/password"),
                    [this](const ApiRequest& r) { return changePassword(r); });
    router.api(HttpMethod::Post, QStringLiteral("/auth/phone-code"),
               [this](const ApiRequest& r) { return sendPhoneCode(r); });
    router.api(HttpMethod::Post, QStringLiteral("/auth/refresh"),
               [this](const ApiRequest& r) { return refresh(r); });
}

// The request is held by reference and read again after the wait, so the caller must keep it alive
// until the coroutine finishes. The same holds for registerUser.
QCoro::Task<ApiResponse> SignInEndpoints::login(const ApiRequest& request)
{
    // Taken before the first wait, while this object is sure to exist.
    QPointer<QObject> alive(&m_lifetime);
    const QJsonObject body = request.jsonBody();
    const QString phone = requirePhone(body);
    const QString loginType =
        JsonFields::optionalString(body, QStringLiteral("login_type")).value_or(QString());
    std::optional<UserRecord> user;
    if (loginType == QLatin1String("password")) {
        const QString password =
            JsonFields::optionalString(body, QStringLiteral("password")).value_or(QString());
        if (password.isEmpty())
            throw ApiError::invalidRequest(QStringLiteral("password is required"));
        const QHostAddress address = request.remoteAddress();
        // Throws when the limit is reached, and otherwise counts this check as pending until
        // `attempt` is destroyed at the end of the block, after the outcome has been recorded.
        // Parallel guesses thus count too: with a limit of 5, three failures and two pending
        // checks refuse the next one.
        SignInThrottle::Attempt attempt = m_services.signInThrottle.begin(phone, address);
        user = m_services.users.findByPhone(phone);
        if (!user)
            userNotFound();
        QCoro::Task<bool> check = m_services.hasher.verifyAsync(password, user->passwordHash);
        const bool right = co_await std::move(check);
        requireAlive(alive);
        if (!right) {
            m_services.signInThrottle.recordFailure(phone, address);
            throw ApiError(400, QStringLiteral("INVALID_CREDENTIAL"),
                           QStringLiteral("wrong password"));
        }
        // Clears the failures of this phone from this address only. The address's own count stays,
        // so signing in to one account does not wipe out failures on others.
        m_services.signInThrottle.recordSuccess(phone, address);
        // The account as it is now, after the wait.
        user = m_services.users.findById(user->id);
        if (!user)
            userNotFound();
    } else if (loginType == QLatin1String("sms_code")) {
        // The account is looked up before the code is consumed, so a phone without an account does
        // not use one up. Nothing checks a result of consume, so a wrong code has to surface as an
        // exception.
        const QString code = requireCode(body);
        user = m_services.users.findByPhone(phone);
        if (!user)
            userNotFound();
        m_services.codes.consume(phone, QStringLiteral("login"), code);
    } else {
        throw ApiError::invalidRequest(QStringLiteral("login_type must be password or sms_code"));
    }
    // Checked for both login types and only after the password or code, so the account's state is
    // not told to someone who has proved nothing.
    if (user->status != QLatin1String("active"))
        throw ApiError(400, QStringLiteral("INVALID_CREDENTIAL"),
                       QStringLiteral("account is not active"));
    const IssuedTokens tokens =
        m_services.sessions.startSession(user->id, request.commonParams().deviceId);
    qCInfo(lcServer) << "signed in" << user->id << "by" << loginType;
    co_return ApiResponse::ok(m_services.sessionAnswer(*user, tokens));
}

// The order matters: body checks first, then the phone, then the code, and the costly hash last.
QCoro::Task<ApiResponse> SignInEndpoints::registerUser(const ApiRequest& request)
{
    QPointer<QObject> alive(&m_lifetime);
    const QJsonObject body = request.jsonBody();
    const QString phone = requirePhone(body);
    const QString password = requireNewPassword(body, QStringLiteral("password"));
    const QString code = requireCode(body);
    if (!JsonFields::optionalBool(body, QStringLiteral("agree_terms")).value_or(false))
        throw ApiError::invalidRequest(QStringLiteral("the terms must be agreed to"));
    // Runs before and after the hash. It uses `this`, so the second call has to follow
    // requireAlive.
    const auto phoneTaken = [this, &phone] {
        if (m_services.users.findByPhone(phone))
            throw ApiError::conflict(QStringLiteral("PHONE_ALREADY_EXISTS"),
                                     QStringLiteral("phone number already registered"));
    };
    phoneTaken();
    // Placed after the phone check so that a taken number does not spend the code, and before
    // hashing so that no hash is computed for a refused code.
    m_services.codes.consume(phone, QStringLiteral("register"), code);
    QCoro::Task<QString> hashing = m_services.hasher.hashAsync(password);
    const QString passwordHash = co_await std::move(hashing);
    requireAlive(alive);
    // Another registration of the phone may have finished while this one hashed.
    phoneTaken();

    // One language sets the locale, the translation target and the wording of the default name.
    const QString language = AccountRules::normalizeLanguage(request.commonParams().language);
    UserRecord user;
    user.phone = phone;
    user.passwordHash = passwordHash;
    user.displayName = defaultDisplayName(language, phone);
    user.locale = language;
    user.translationTargetLanguage = language;
    // Account and first session are stored together; otherwise a failure in startSession could
    // leave an account behind, and a second try would be told that the phone is taken. There is no
    // co_await between the second phone check and the commit, so no other coroutine on this thread
    // can get in between.
    Transaction transaction(m_services.context.database());
    // The returned record replaces the local one because its id is needed for the session and the
    // answer.
    user = m_services.users.create(user);
    const IssuedTokens tokens =
        m_services.sessions.startSession(user.id, request.commonParams().deviceId);
    transaction.commit();
    qCInfo(lcServer) << "registered" << user.id;
    co_return ApiResponse::ok(m_services.sessionAnswer(user, tokens));
}

// Needs no access token: the phone code is the proof that the caller may set a new password.
QCoro::Task<ApiResponse> SignInEndpoints::forgotPassword(const ApiRequest& request)
{
    QPointer<QObject> alive(&m_lifetime);
    const QJsonObject body = request.jsonBody();
    const QString phone = requirePhone(body);
    const QString code = requireCode(body);
    const QString password = requireNewPassword(body, QStringLiteral("new_password"));
    std::optional<UserRecord> user = m_services.users.findByPhone(phone);
    if (!user)
        userNotFound();
    m_services.codes.consume(phone, QStringLiteral("forgot_password"), code);
    QCoro::Task<QString> hashing = m_services.hasher.hashAsync(password);
    const QString passwordHash = co_await std::move(hashing);
    requireAlive(alive);
    // Read again by id, since the account may have gone while the password was hashed.
    user = m_services.users.findById(user->id);
    if (!user)
        userNotFound();
    // One transaction, so that the new password is not stored without the session revocations that
    // belong to it.
    Transaction transaction(m_services.context.database());
    m_services.users.setPasswordHash(user->id, passwordHash);
    // Every signed-in device of the user is signed out at its next refresh.
    m_services.sessions.revokeUserSessions(user->id);
    transaction.commit();
    qCInfo(lcServer) << "password reset for" << user->id;
    co_return ApiResponse::ok();
}

// The access token decides whose password changes; the body carries only the new password and its
// confirmation. Two waits follow, one to compare and one to hash, each with its own requireAlive.
QCoro::Task<ApiResponse> SignInEndpoints::changePassword(const ApiRequest& request)
{
    QPointer<QObject> alive(&m_lifetime);
    const std::optional<QByteArray> token = request.bearerToken();
    // A missing token and a refused one give the same error. It is called again after the waits,
    // and as it uses `this`, only after requireAlive.
    const auto caller = [this, &token] {
        const std::optional<SessionStore::Caller> found =
            token ? m_services.sessions.callerForAccessToken(*token) : std::nullopt;
        if (!found)
            throw ApiError::unauthorized(QStringLiteral("invalid or expired access token"));
        return *found;
    };
    const QString userId = caller().userId;
    const QString password = requireNewPassword(request.jsonBody(), QStringLiteral("new_password"));
    std::optional<UserRecord> user = m_services.users.findById(userId);
    if (!user)
        throw ApiError::unauthorized();
    // The slot lives in a local for the rest of the coroutine, waits included, so a change still
    // being hashed goes on occupying it.
    const std::optional<ConcurrencyCap::Slot> underWay =
        m_services.passwordChangesUnderWay.tryTake(userId);
    const qint64 nowMs = m_services.context.clock().nowMs();
    // Without a slot the || stops before tryCount, so a request refused for running in parallel is
    // not counted as a change. One that gets past here is counted even if it later fails, for
    // instance because the password is the same.
    if (!underWay || !m_services.passwordChanges.tryCount(userId, nowMs))
        throw ApiError(429, QStringLiteral("PASSWORD_CHANGE_TOO_FREQUENT"),
                       QStringLiteral("too many password changes, try again later"))
            .withRetryAfter(m_services.passwordChanges.retryAfterSeconds(userId, nowMs));
    // Only a hash of the current password is stored, so equality is tested by verifying the new
    // password against that hash.
    QCoro::Task<bool> sameCheck = m_services.hasher.verifyAsync(password, user->passwordHash);
    const bool same = co_await std::move(sameCheck);
    requireAlive(alive);
    if (same)
        throw ApiError(400, QStringLiteral("INVALID_CREDENTIAL"),
                       QStringLiteral("the new password equals the current one"));
    QCoro::Task<QString> hashing = m_services.hasher.hashAsync(password);
    const QString passwordHash = co_await std::move(hashing);
    requireAlive(alive);
    // The session may have ended while the password was hashed.
    const SessionStore::Caller current = caller();
    // The session that made the change stays signed in. The user's other sessions are revoked, and
    // their access tokens fail at the next check instead of lasting until they expire.
    Transaction transaction(m_services.context.database());
    m_services.users.setPasswordHash(current.userId, passwordHash);
    m_services.sessions.revokeUserSessions(current.userId, current.sessionId);
    transaction.commit();
    qCInfo(lcServer) << "password changed for" << current.userId;
    co_return ApiResponse::ok();
}

// A code goes out only where it can be used: for register the phone must be free, for the other
// scenes it must have an account.
ApiResponse SignInEndpoints::sendPhoneCode(const ApiRequest& request)
{
    const QJsonObject body = request.jsonBody();
    const QString phone = requirePhone(body);
    const QString scene =
        JsonFields::optionalString(body, QStringLiteral("scene")).value_or(QString());
    if (!PhoneCodeService::isKnownScene(scene))
        throw ApiError::invalidRequest(
            QStringLiteral("scene must be login, register or forgot_password"));
    // Comes before the account lookup, because the errors below reveal whether a phone is
    // registered.
    m_services.captcha.check(body.value(QStringLiteral("captcha")));
    const bool known = m_services.users.findByPhone(phone).has_value();
    if (scene == QLatin1String("register") && known)
        throw ApiError::conflict(QStringLiteral("PHONE_ALREADY_EXISTS"),
                                 QStringLiteral("phone number already registered"));
    if (scene != QLatin1String("register") && !known)
        userNotFound();
    // The scene must be the same text that the handler later passes to consume: login, register or
    // forgot_password.
    const int resendAfter = m_services.codes.send(phone, scene);
    return ApiResponse::ok({{QStringLiteral("resend_after"), resendAfter}});
}

// The refresh token is the only credential, so this works after the access token has expired. A
// missing one is passed on as an empty string, which the store refuses without a query.
ApiResponse SignInEndpoints::refresh(const ApiRequest& request)
{
    const QString refreshToken =
        JsonFields::optionalString(request.jsonBody(), QStringLiteral("refresh_token"))
            .value_or(QString());
    const std::optional<IssuedTokens> tokens = m_services.sessions.refresh(refreshToken);
    if (!tokens)
        throw ApiError::unauthorized(QStringLiteral("invalid, expired or reused refresh token"));
    const std::optional<UserRecord> user = m_services.users.findById(tokens->userId);
    if (!user)
        throw ApiError::unauthorized();
    // Carries both new tokens, and the client must replace both: the refresh token it sent is now
    // rotated.
    return ApiResponse::ok(m_services.sessionAnswer(*user, *tokens));
}

} // namespace localserver
