/*
 * Sends the sign-in, registration, password, profile and phone-code requests and turns their
 * failures into AuthExceptions that carry a message key. Where input is checked, that happens
 * before the request, so a violation costs no network call. Calls that return a session share
 * postForSession, while changePassword and updateProfile first read the access token from storage.
 * The token storage is only read here; saving the tokens of a returned session is left to the
 * caller.
 */
#include "features/auth/data/auth_repository.h"

#include "core/logger/app_logger.h"
#include "core/network/api_exception.h"
#include "core/network/api_failure_mapping.h"
#include "core/network/app_api_client.h"
#include "core/network/json_decode_error.h"
#include "core/state/provider_container.h"
#include "core/storage/token_storage.h"
#include "features/auth/data/auth_request_bodies.h"
#include "features/auth/models/auth_exception.h"
#include "features/auth/utils/auth_input_rules.h"

#include <QHash>
#include <QJsonValue>

#include <cmath>

const Provider<AuthRepository>
    authRepositoryProvider(QStringLiteral("authRepository"), [](Ref& ref) {
        return std::make_unique<AuthRepository>(ref.watch(appApiClientProvider),
                                                ref.watch(tokenStorageProvider));
    });

namespace {

const QString kLoginPath = QStringLiteral("/auth/login");
const QString kAuthPassword = QStringLiteral("/auth/password");
const QString kAuthPasswordForgot = QStringLiteral("/auth/password/forgot");
const QString kAuthPhoneCode = QStringLiteral("/auth/phone-code");
const QString kAuthProfile = QStringLiteral("/auth/profile");
const QString kAuthRefresh = QStringLiteral("/auth/refresh");
const QString kAuthRegister = QStringLiteral("/auth/register");
const QString kLoginFailedKey = QStringLiteral("errorLoginFailed");
const QString kRegisterFailedKey = QStringLiteral("errorRegisterFailed");
const QString kRequestFailedKey = QStringLiteral("errorRequestFailed");
const QString kPasswordLoginRequestFailed = QStringLiteral("Password login request failed");
const QString kRefreshSessionRequestFailed = QStringLiteral("Refresh session request failed");
const QString kRegisterRequestFailed = QStringLiteral("Register request failed");
const QString kSmsLoginRequestFailed = QStringLiteral("SMS login request failed");

// The callers of these checks are coroutines, so the exception reaches whoever awaits the returned
// task, not the code that merely creates it.
void requireE164(const QString& phone)
{
    if (!auth_input_rules::isValidE164Phone(phone)) {
        throw AuthException(QStringLiteral("errorInvalidPhone"));
    }
}

void requirePasswordRules(const QString& password, const QString& confirmation)
{
    // The helper gives the message key of the broken rule, or nothing when both texts pass, and
    // the key is passed on as it is.
    if (const auto violation = auth_input_rules::passwordRuleViolation(password, confirmation)) {
        throw AuthException(*violation);
    }
}

void requireVerificationCode(const QString& code)
{
    if (!auth_input_rules::isValidVerificationCode(code)) {
        throw AuthException(QStringLiteral("errorVerificationCodeInvalid"));
    }
}

// The answer's "resend_after"; 60 when missing or null. Throws JsonDecodeError otherwise.
int resendAfter(const QJsonObject& data)
{
    const QJsonValue value = data.value(QStringLiteral("resend_after"));
    if (value.isUndefined() || value.isNull()) {
        return 60;
    }
    const double seconds = value.toDouble(std::nan(""));
    // A text such as "60" fails isDouble, 59.5 fails the trunc test and 86401 the upper bound,
    // while 0 and 86400 pass. The range also keeps the cast to int below from overflowing.
    if (!value.isDouble() || !std::isfinite(seconds) || seconds != std::trunc(seconds) ||
        seconds < 0 || seconds > 86400) {
        throw JsonDecodeError("\"resend_after\" is not a number of seconds");
    }
    return static_cast<int>(seconds);
}

// The wait a refusal names ("retry_after_seconds" in its data): whole seconds up to a day, else
// nothing.
std::optional<int> retryAfterSeconds(const ApiException& error)
{
    const QJsonValue value = error.details().value(QStringLiteral("retry_after_seconds"));
    const double seconds = value.toDouble(-1);
    // Unlike resendAfter, a bad value is dropped instead of thrown, because the refusal itself
    // still has to be reported. 30 gives 30; 30.5, -1, the text "30" and a missing value give
    // nothing.
    if (!value.isDouble() || seconds < 0 || seconds > 86400 || seconds != std::trunc(seconds)) {
        return std::nullopt;
    }
    return static_cast<int>(seconds);
}

} // namespace

// Both are kept as references, so they must outlive the repository and its pending requests.
AuthRepository::AuthRepository(AppApiClient& api, TokenStorage& tokens)
    : m_api(api)
    , m_tokens(tokens)
{}

QString AuthRepository::mapApiError(const QString& code)
{
    // Built once, on the first call; C++ makes the initialization of a local static thread-safe.
    static const QHash<QString, QString> keys{
        {QStringLiteral("INVALID_CREDENTIAL"), QStringLiteral("errorInvalidCredential")},
        {QStringLiteral("USER_NOT_FOUND"), QStringLiteral("errorUserNotFound")},
        {QStringLiteral("EMAIL_ALREADY_EXISTS"), QStringLiteral("errorEmailAlreadyExists")},
        {QStringLiteral("PHONE_ALREADY_EXISTS"), QStringLiteral("errorPhoneAlreadyExists")},
        {QStringLiteral("PHONE_CODE_TOO_FREQUENT"), QStringLiteral("errorPhoneCodeTooFrequent")},
        {QStringLiteral("LOGIN_TOO_FREQUENT"), QStringLiteral("errorLoginTooFrequent")},
        {QStringLiteral("SMS_UNAVAILABLE"), QStringLiteral("errorSmsUnavailable")},
        {QStringLiteral("INVALID_PHONE_CODE"), QStringLiteral("errorInvalidPhoneCode")},
        {QStringLiteral("INVALID_CAPTCHA"), QStringLiteral("errorCaptchaFailed")},
        {QStringLiteral("CAPTCHA_UNAVAILABLE"), QStringLiteral("errorCaptchaUnavailable")},
        {QStringLiteral("INVALID_REQUEST"), QStringLiteral("errorInvalidRequest")},
        {QStringLiteral("UNAUTHORIZED"), QStringLiteral("errorUnauthorized")},
        {QStringLiteral("IM_UNAVAILABLE"), QStringLiteral("errorImUnavailable")},
        {QStringLiteral("INTERNAL_ERROR"), QStringLiteral("errorInternalError")},
    };
    // A code that is not in the table still gives a usable key, so a new backend code needs no
    // change here until it deserves its own text.
    return keys.value(code, QStringLiteral("errorRequestFailed"));
}

// A table of its own, because INVALID_CREDENTIAL here means that the new password equals the
// current one, not that a login was wrong. Codes absent from this table, such as USER_NOT_FOUND,
// become errorPasswordChangeFailed even though mapApiError knows them.
QString AuthRepository::mapChangePasswordApiError(const QString& code)
{
    static const QHash<QString, QString> keys{
        {QStringLiteral("INVALID_CREDENTIAL"), QStringLiteral("errorNewPasswordSameAsCurrent")},
        {QStringLiteral("INVALID_REQUEST"), QStringLiteral("errorInvalidRequest")},
        {QStringLiteral("UNAUTHORIZED"), QStringLiteral("errorUnauthorized")},
        {QStringLiteral("INTERNAL_ERROR"), QStringLiteral("errorInternalError")},
    };
    return keys.value(code, QStringLiteral("errorPasswordChangeFailed"));
}

QCoro::Task<QString> AuthRepository::requireAccessToken()
{
    const std::optional<QString> token = co_await m_tokens.readAccessToken();
    // An empty stored token counts as none. The key is the one mapApiError gives for UNAUTHORIZED,
    // so callers can treat a missing and a refused token alike.
    if (!token || token->isEmpty()) {
        throw AuthException(QStringLiteral("errorUnauthorized"));
    }
    co_return *token;
}

// The texts and the body are taken by value: a coroutine keeps its parameters in its frame, so
// they stay valid across the wait, where references to a caller's temporaries could dangle.
QCoro::Task<AuthSession> AuthRepository::postForSession(QString path, QJsonObject body,
                                                        QString failureLog, QString fallbackKey)
{
    AppApiClient::PostOptions options;
    options.body = std::move(body);
    try {
        // Awaited inside the try; handing the task on without awaiting it would let its failures
        // bypass the handlers below.
        co_return co_await m_api.post(path, AuthSession::fromJson, options);
    } catch (const ApiException& error) {
        // Handlers are tried in order, so the specific one comes first. LOGIN_TOO_FREQUENT with a
        // wait of 30 becomes errorLoginTooFrequent with 30 seconds.
        throw AuthException(mapApiError(error.code()), retryAfterSeconds(error));
    } catch (const std::exception& error) {
        // The original error ends here: the log keeps its details, and the caller gets only the
        // fallback key.
        AppLogger::e(failureLog, error);
        throw AuthException(fallbackKey);
    }
}

QCoro::Task<AuthSession> AuthRepository::loginWithPassword(QString phone, QString password)
{
    requireE164(phone);
    // Only emptiness is checked. The password rules apply where a password is chosen, in
    // registration, reset and change; whether an existing one is right is for the backend to
    // decide.
    if (password.isEmpty()) {
        throw AuthException(QStringLiteral("errorPasswordRequired"));
    }
    AppLogger::i(QStringLiteral("Password login attempt: ") + phone);
    const QJsonObject body = request_bodies::passwordLogin(phone, password);
    co_return co_await postForSession(kLoginPath, body, kPasswordLoginRequestFailed,
                                      kLoginFailedKey);
}

QCoro::Task<AuthSession> AuthRepository::loginWithSmsCode(QString phone, QString verificationCode)
{
    requireE164(phone);
    requireVerificationCode(verificationCode);
    AppLogger::i(QStringLiteral("SMS login attempt: ") + phone);
    const QJsonObject body = request_bodies::smsLogin(phone, verificationCode);
    // Posts to the same path as the password login and shares its fallback key; the body and the
    // log text differ.
    co_return co_await postForSession(kLoginPath, body, kSmsLoginRequestFailed, kLoginFailedKey);
}

QCoro::Task<AuthSession> AuthRepository::registerAccount(QString phone, QString password,
                                                         QString confirmPassword,
                                                         QString verificationCode, bool agreeTerms)
{
    // The first failing check decides the key: a bad phone number together with terms not agreed
    // to gives errorInvalidPhone.
    requireE164(phone);
    requirePasswordRules(password, confirmPassword);
    requireVerificationCode(verificationCode);
    // Consent is enforced here alone; it is not handed to the body builder below.
    if (!agreeTerms) {
        throw AuthException(QStringLiteral("errorAgreeTermsRequired"));
    }
    AppLogger::i(QStringLiteral("Register attempt: ") + phone);
    const QJsonObject body =
        request_bodies::registration(phone, password, confirmPassword, verificationCode);
    co_return co_await postForSession(kAuthRegister, body, kRegisterRequestFailed,
                                      kRegisterFailedKey);
}

QCoro::Task<void> AuthRepository::resetPassword(QString phone, QString verificationCode,
                                                QString newPassword, QString confirmPassword)
{
    requireE164(phone);
    requirePasswordRules(newPassword, confirmPassword);
    requireVerificationCode(verificationCode);
    AppLogger::i(QStringLiteral("Reset password attempt: ") + phone);
    AppApiClient::PostOptions options;
    options.body =
        request_bodies::passwordReset(phone, verificationCode, newPassword, confirmPassword);
    try {
        // The answer's data is not used, so returning without an exception is the sign of success.
        // No access token is set, because the user has none when the password is forgotten; the
        // phone number and the code go in the body.
        co_await m_api.post(kAuthPasswordForgot, ignoreApiData, options);
    } catch (const ApiException& error) {
        // Only the key is passed on here; a wait named by the refusal is read in postForSession
        // alone.
        throw AuthException(mapApiError(error.code()));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Reset password request failed"), error);
        throw AuthException(QStringLiteral("errorPasswordResetFailed"));
    }
}

QCoro::Task<void> AuthRepository::changePassword(QString newPassword, QString confirmPassword)
{
    // Checked before the token is read, so a broken rule is reported even when nobody is signed
    // in.
    requirePasswordRules(newPassword, confirmPassword);
    AppApiClient::PostOptions options;
    // Read outside the try below, so errorUnauthorized reaches the caller unchanged instead of
    // becoming errorPasswordChangeFailed.
    options.accessToken = co_await requireAccessToken();
    options.body = request_bodies::passwordChange(newPassword, confirmPassword);
    AppLogger::i(QStringLiteral("Change password attempt"));
    try {
        co_await m_api.post(kAuthPassword, ignoreApiData, options);
    } catch (const ApiException& error) {
        throw AuthException(mapChangePasswordApiError(error.code()));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Change password request failed"), error);
        throw AuthException(QStringLiteral("errorPasswordChangeFailed"));
    }
}

QCoro::Task<AuthSession> AuthRepository::refreshSession()
{
    const std::optional<QString> refreshToken = co_await m_tokens.readRefreshToken();
    // Without a stored refresh token there is nothing to send, so this fails before any request,
    // with the key that a refused session also gets.
    if (!refreshToken || refreshToken->isEmpty()) {
        throw AuthException(QStringLiteral("errorUnauthorized"));
    }
    const QJsonObject body = request_bodies::refresh(*refreshToken);
    // postForSession sets no access token, so the refresh token in the body is the credential this
    // call supplies. Failures other than a refusal give errorRequestFailed, which lets a caller
    // tell them from errorUnauthorized.
    co_return co_await postForSession(kAuthRefresh, body, kRefreshSessionRequestFailed,
                                      kRequestFailedKey);
}

QCoro::Task<AuthUser> AuthRepository::updateProfile(ProfileUpdate update)
{
    AppApiClient::PostOptions options;
    // As in changePassword, a missing token ends the call before the try, with its own key.
    options.accessToken = co_await requireAccessToken();
    options.body = request_bodies::profileUpdate(update);
    try {
        // The answer is decoded as a user, not a session, so the stored tokens are not affected by
        // a profile change.
        co_return co_await m_api.post(kAuthProfile, AuthUser::fromJson, options);
    } catch (const ApiException& error) {
        throw AuthException(mapApiError(error.code()));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Update profile request failed"), error);
        throw AuthException(QStringLiteral("errorRequestFailed"));
    }
}

QCoro::Task<int> AuthRepository::sendPhoneVerificationCode(QString phone,
                                                           GeetestCaptchaResult captcha,
                                                           QString scene)
{
    requireE164(phone);
    AppLogger::i(QStringLiteral("Send phone verification code to ") + phone);
    AppApiClient::PostOptions options;
    options.body = request_bodies::phoneCode(phone, scene, captcha);
    try {
        // resendAfter serves as the decoder, so the result is a number of seconds: an answer with
        // "resend_after" 90 gives 90, and one without it gives 60.
        co_return co_await m_api.post(kAuthPhoneCode, resendAfter, options);
    } catch (const ApiException& error) {
        // PHONE_CODE_TOO_FREQUENT, for example, becomes errorPhoneCodeTooFrequent, while a failure
        // without a backend code ends in the handler below as errorRequestFailed.
        throw AuthException(mapApiError(error.code()));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Send phone code request failed"), error);
        throw AuthException(QStringLiteral("errorRequestFailed"));
    }
}
