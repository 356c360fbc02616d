#include "features/auth/providers/auth_notifier.h"

#include "core/logger/app_logger.h"
#include "core/network/app_api_client.h"
#include "core/state/provider_container.h"
#include "core/storage/token_storage.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/data/session_storage.h"
#include "features/auth/data/sign_out_clearing.h"
#include "features/auth/models/auth_exception.h"
#include "features/auth/providers/im_session_link.h"
#include "shared/widgets/rounded_image.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QPointer>
#include <QPromise>
#include <QUrl>

#include <exception>

const Provider<AuthNotifier> authProvider(QStringLiteral("auth"),
                                          [](Ref&) { return std::make_unique<AuthNotifier>(); });

namespace {

const QString kUnauthorized = QStringLiteral("errorUnauthorized");

// The refresher the API client holds: a plain function, so that nothing the coroutine needs lives
// in the client's copy of it.
QCoro::Task<std::optional<QString>> refreshThrough(QPointer<AuthNotifier> notifier,
                                                   QString rejectedAccessToken)
{
    if (!notifier) {
        co_return std::nullopt;
    }
    co_return co_await notifier->refreshAccessToken(std::move(rejectedAccessToken));
}

// Runs `task` to its end without a caller: its failure is logged.
QCoro::Task<void> runDetached(QCoro::Task<void> task, QString failureLog)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        AppLogger::w(failureLog, error);
    }
}

void evictDecodedImage(const QString& url)
{
    const QString trimmed = url.trimmed();
    if (!trimmed.isEmpty()) {
        RoundedImage::evictCached(QUrl(trimmed));
    }
}

} // namespace

AuthNotifier::AuthNotifier() = default;

AuthNotifier::~AuthNotifier() = default;

AuthState AuthNotifier::build(Ref& ref)
{
    const quint64 build = ++m_build;
    m_repository = &ref.read(authRepositoryProvider);
    m_tokens = &ref.read(tokenStorageProvider);
    m_sessions = &ref.read(sessionStorageProvider);
    m_im = &ref.read(imSessionLinkProvider);

    QPointer<AppApiClient> api = &ref.read(appApiClientProvider);
    api->setAccessTokenRefresher([self = QPointer(this)](QString rejectedAccessToken) {
        return refreshThrough(self, std::move(rejectedAccessToken));
    });

    m_imUnauthorized = connect(m_im, &ImSessionLink::connectionUnauthorized, this, [this] {
        if (state().status() == AuthStatus::authenticated) {
            AppLogger::i(QStringLiteral("Access token invalid or expired, signing out"));
            signOutInBackground(QStringLiteral("Sign-out after the IM connection was refused"));
        }
    });

    ref.onDispose([this, api] {
        ++m_build;
        disconnect(m_imUnauthorized);
        if (api) {
            api->setAccessTokenRefresher({});
        }
    });

    // After this build has published its state, so the restore's first state follows it.
    QMetaObject::invokeMethod(
        this, [this, build] { restore(build); }, Qt::QueuedConnection);
    return AuthState::loading();
}

bool AuthNotifier::isCurrent(quint64 build, quint64 sessionEpoch) const
{
    return build == m_build && sessionEpoch == m_sessionEpoch;
}

quint64 AuthNotifier::beginSessionChange()
{
    m_sessionAccessTokens.clear();
    return ++m_sessionEpoch;
}

QCoro::Task<void> AuthNotifier::restore(quint64 build)
{
    QPointer self(this);
    if (build != m_build) {
        co_return;
    }
    // A sign-out while the stored session is read (a quit at start-up) ends the restore.
    const quint64 sessionEpoch = m_sessionEpoch;
    bool failed = false;
    try {
        const std::optional<QString> accessToken = co_await m_tokens->readAccessToken();
        if (!self || !isCurrent(build, sessionEpoch)) {
            co_return;
        }
        if (!accessToken) {
            publish(AuthState::unauthenticated());
            co_return;
        }
        const std::optional<AuthUser> user = m_sessions->readUser();
        if (!user) {
            co_await m_tokens->clear();
            if (!self || !isCurrent(build, sessionEpoch)) {
                co_return;
            }
            publish(AuthState::unauthenticated());
            co_return;
        }
        m_sessionAccessTokens.insert(*accessToken);
        publish(AuthState::authenticated(*user));
        AppLogger::i(QStringLiteral("Session restored for ") + user->accountLabel());
        co_await connectIm();
    } catch (const std::exception& error) {
        if (!self || !isCurrent(build, sessionEpoch)) {
            co_return;
        }
        AppLogger::e(QStringLiteral("Failed to restore session"), error);
        failed = true;
    }
    if (!failed) {
        co_return;
    }
    try {
        co_await signOut();
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Sign-out after a failed restore failed"), error);
        // Whatever the stores hold, this run cannot use the session: the user signs in again
        // rather than waiting on the loading view for good.
        if (self && build == m_build && state().status() == AuthStatus::loading) {
            publish(AuthState::unauthenticated());
        }
    }
}

QCoro::Task<void> AuthNotifier::persistSession(AuthSession session)
{
    // Both stores at once; the first failure passes on after both have finished.
    QCoro::Task<void> tokensSaved =
        m_tokens->saveTokens(session.tokens.accessToken, session.tokens.refreshToken);
    std::exception_ptr userFailure;
    try {
        m_sessions->saveUser(session.user);
    } catch (...) {
        userFailure = std::current_exception();
    }
    co_await std::move(tokensSaved);
    if (userFailure) {
        std::rethrow_exception(userFailure);
    }
}

QCoro::Task<void> AuthNotifier::connectIm()
{
    try {
        co_await m_im->connectIm();
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("IM auto-connect failed after auth"), error);
    }
}

QCoro::Task<void> AuthNotifier::completeSignIn(AuthSession session, QString successLog,
                                               quint64 build, quint64 sessionEpoch)
{
    QPointer self(this);
    co_await persistSession(session);
    // A sign-out (or another sign-in) while the session was being stored wins: the user who
    // left is not signed in again.
    if (!self || !isCurrent(build, sessionEpoch)) {
        co_return;
    }
    m_sessionAccessTokens.insert(session.tokens.accessToken);
    publish(AuthState::authenticated(session.user));
    AppLogger::i(successLog + session.user.accountLabel());
    co_await connectIm();
}

QCoro::Task<void> AuthNotifier::signInWith(SignInCall call, QString successLog, QString failureLog,
                                           QString fallbackKey)
{
    QPointer self(this);
    const quint64 build = m_build;
    const quint64 sessionEpoch = beginSessionChange();
    try {
        AuthSession session = co_await call(*m_repository);
        // Signed out (the program quitting) while the backend answered: the answer is dropped.
        if (!self || !isCurrent(build, sessionEpoch)) {
            co_return;
        }
        co_await completeSignIn(std::move(session), successLog, build, sessionEpoch);
    } catch (const AuthException& error) {
        if (self && isCurrent(build, sessionEpoch)) {
            const std::optional<int> wait = error.retryAfterSeconds();
            publish(AuthState::unauthenticated(
                error.messageKey(),
                wait ? std::optional<qint64>(QDateTime::currentMSecsSinceEpoch() + *wait * 1000LL)
                     : std::nullopt));
        }
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(failureLog, error);
        if (self && isCurrent(build, sessionEpoch)) {
            publish(AuthState::unauthenticated(fallbackKey));
        }
        throw;
    }
}

// The three sign-ins differ only in their call and their log lines; signInWith is the one
// coroutine that runs them.
QCoro::Task<void> AuthNotifier::loginWithPassword(QString phone, QString password)
{
    return signInWith(
        [phone, password](AuthRepository& repository) {
            return repository.loginWithPassword(phone, password);
        },
        QStringLiteral("Password login success: "), QStringLiteral("Password login failed"),
        QStringLiteral("errorLoginFailed"));
}

QCoro::Task<void> AuthNotifier::loginWithSmsCode(QString phone, QString verificationCode)
{
    return signInWith(
        [phone, verificationCode](AuthRepository& repository) {
            return repository.loginWithSmsCode(phone, verificationCode);
        },
        QStringLiteral("SMS login success: "), QStringLiteral("SMS login failed"),
        QStringLiteral("errorLoginFailed"));
}

QCoro::Task<void> AuthNotifier::registerAccount(QString phone, QString password,
                                                QString confirmPassword, QString verificationCode,
                                                bool agreeTerms)
{
    return signInWith(
        [=](AuthRepository& repository) {
            return repository.registerAccount(phone, password, confirmPassword, verificationCode,
                                              agreeTerms);
        },
        QStringLiteral("Register success: "), QStringLiteral("Register failed"),
        QStringLiteral("errorRegisterFailed"));
}

QCoro::Task<void> AuthNotifier::loginWithQrTicket(AuthSession session)
{
    const quint64 sessionEpoch = beginSessionChange();
    return completeSignIn(std::move(session), QStringLiteral("QR login success: "), m_build,
                          sessionEpoch);
}

QCoro::Task<void> AuthNotifier::resetPassword(QString phone, QString verificationCode,
                                              QString newPassword, QString confirmPassword)
{
    try {
        co_await m_repository->resetPassword(phone, verificationCode, newPassword, confirmPassword);
    } catch (const AuthException&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Reset password failed"), error);
        throw AuthException(QStringLiteral("errorPasswordResetFailed"));
    }
}

QCoro::Task<void> AuthNotifier::changePassword(QString newPassword, QString confirmPassword)
{
    QPointer self(this);
    if (state().status() != AuthStatus::authenticated) {
        throw AuthException(kUnauthorized);
    }
    const quint64 build = m_build;
    const quint64 sessionEpoch = m_sessionEpoch;
    std::optional<AuthException> refused;
    try {
        co_await m_repository->changePassword(newPassword, confirmPassword);
        co_return;
    } catch (const AuthException& error) {
        if (error.messageKey() != kUnauthorized) {
            throw;
        }
        refused = error;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Change password failed"), error);
        throw AuthException(QStringLiteral("errorPasswordChangeFailed"));
    }
    // Only the session that was refused is signed out, never one that began since.
    if (self && isCurrent(build, sessionEpoch)) {
        co_await signOut();
    }
    throw *refused;
}

QCoro::Task<void> AuthNotifier::updateProfile(ProfileUpdate update)
{
    QPointer self(this);
    const std::optional<AuthUser> current = state().user();
    if (!current) {
        throw AuthException(kUnauthorized);
    }
    const quint64 build = m_build;
    const quint64 sessionEpoch = m_sessionEpoch;
    const bool nameOrAvatarGiven = update.displayName || update.avatarUrl;
    const std::optional<QString> givenAvatarUrl = update.avatarUrl;
    AuthUser updated;
    try {
        updated = co_await m_repository->updateProfile(std::move(update));
        // The session the update was made for has ended: its answer must neither bring back a
        // signed-out user nor replace the next user's profile.
        if (!self || !isCurrent(build, sessionEpoch)) {
            co_return;
        }
        m_sessions->saveUser(updated);
        publish(AuthState::authenticated(updated));
        if (givenAvatarUrl) {
            evictDecodedImage(current->avatarUrl);
            evictDecodedImage(*givenAvatarUrl);
        }
    } catch (const AuthException&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Update profile failed"), error);
        throw AuthException(QStringLiteral("errorRequestFailed"));
    }
    if (!nameOrAvatarGiven) {
        co_return;
    }
    try {
        co_await m_im->syncSelfProfile(updated.displayName, updated.avatarUrl);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("IM profile sync failed after profile update"), error);
    }
}

QCoro::Task<int>
AuthNotifier::sendPhoneVerificationCode(QString phone, GeetestCaptchaResult captcha, QString scene)
{
    co_return co_await m_repository->sendPhoneVerificationCode(phone, captcha, scene);
}

QCoro::Task<void> AuthNotifier::clearSessionData(QString userId)
{
    // Every store at once; the first failure passes on after all have finished.
    std::exception_ptr failure;
    try {
        m_sessions->clear();
    } catch (...) {
        failure = std::current_exception();
    }
    if (userId.isEmpty()) {
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return;
    }
    QCoro::Task<void> cleared = runSignOutClearers(ref().container(), userId);
    try {
        co_await std::move(cleared);
    } catch (...) {
        failure = failure ? failure : std::current_exception();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void AuthNotifier::publish(AuthState next)
{
    // The ended session's holders go before anything is told of the next state: whatever reads a
    // holder from then on gets one made for the next session. A sign-in ends the signed-out
    // session as well, so that a holder made while nobody was signed in (or while the stored
    // session was read) never serves the user who arrives.
    const auto sessionUser = [](const AuthState& auth) -> std::optional<QString> {
        if (auth.status() != AuthStatus::authenticated) {
            return std::nullopt;
        }
        return auth.userOrEmpty().id;
    };
    if (sessionUser(state()) != sessionUser(next)) {
        ref().container().endSession();
    }
    setState(std::move(next));
}

QCoro::Task<void> AuthNotifier::signOut()
{
    QPointer self(this);
    beginSessionChange();
    const std::optional<AuthUser> user = state().user();
    // The tokens first: while they cannot be removed, the session stays as it was.
    co_await m_tokens->clear();
    if (!self) {
        co_return;
    }
    co_await m_im->disconnectIm();
    if (!self) {
        co_return;
    }
    // The session ends before its stores are cleared, so no holder of it is left to write them
    // again.
    publish(AuthState::unauthenticated());
    AppLogger::i(QStringLiteral("User signed out"));
    // Named before the await: GCC 12 destroys a conditional expression's value of a co_await
    // expression twice.
    const QString userId = user ? user->id : QString();
    co_await clearSessionData(userId);
}

void AuthNotifier::signOutInBackground(QString failureLog)
{
    runDetached(signOut(), std::move(failureLog));
}

QCoro::Task<std::optional<QString>> AuthNotifier::refreshAccessToken(QString rejectedAccessToken)
{
    // A request made for an earlier session is not sent again with a later session's token.
    if (!m_sessionAccessTokens.contains(rejectedAccessToken)) {
        AppLogger::i(QStringLiteral("Access token of an ended session rejected; not refreshed"));
        co_return std::nullopt;
    }
    QFuture<std::optional<QString>> result;
    // A refresh still running for an earlier session answers nothing to this one: the current
    // session gets a refresh of its own.
    if (m_pendingRefresh && m_pendingRefreshEpoch == m_sessionEpoch) {
        result = *m_pendingRefresh;
    } else {
        auto promise = std::make_shared<QPromise<std::optional<QString>>>();
        promise->start();
        result = promise->future();
        m_pendingRefresh = result;
        m_pendingRefreshEpoch = m_sessionEpoch;
        runRefresh(promise, ++m_refreshId);
    }
    co_return co_await result;
}

QCoro::Task<void>
AuthNotifier::runRefresh(std::shared_ptr<QPromise<std::optional<QString>>> promise,
                         quint64 refreshId)
{
    QPointer self(this);
    const quint64 build = m_build;
    const quint64 sessionEpoch = m_sessionEpoch;
    std::optional<QString> accessToken;
    bool refused = false;
    try {
        AuthSession session = co_await m_repository->refreshSession();
        // A refresh that outlived its holder, or the session it was made for, leaves everything
        // as it is: the next user's session is never written with the previous user's tokens.
        if (self && isCurrent(build, sessionEpoch)) {
            if (state().status() == AuthStatus::authenticated) {
                m_sessionAccessTokens.insert(session.tokens.accessToken);
                co_await persistSession(session);
                if (self && isCurrent(build, sessionEpoch)) {
                    publish(AuthState::authenticated(session.user));
                }
            }
            AppLogger::i(QStringLiteral("Access token refreshed"));
            accessToken = session.tokens.accessToken;
        }
    } catch (const AuthException& error) {
        AppLogger::w(QStringLiteral("Access token refresh failed: ") + error.messageKey());
        refused = error.messageKey() == kUnauthorized;
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Access token refresh failed"), error);
    }
    if (refused && self && isCurrent(build, sessionEpoch)) {
        try {
            co_await signOut();
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("Access token refresh failed"), error);
        }
    }
    promise->addResult(accessToken);
    promise->finish();
    if (self && m_refreshId == refreshId) {
        m_pendingRefresh.reset();
    }
}
