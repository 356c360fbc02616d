#pragma once

#include "core/captcha/geetest_captcha_result.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/auth/models/auth_session.h"
#include "features/auth/models/auth_state.h"
#include "features/auth/models/profile_update.h"

#include <QCoroTask>
#include <QFuture>
#include <QMetaObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class AuthRepository;
class ImSessionLink;
class SessionStorage;
class TokenStorage;
template <class T> class QPromise;

// The one holder of the signed-in session. It restores the session at start (trusting the stored
// token until a call answers 401), signs in by password, SMS code or a confirmed QR ticket,
// registers, resets and changes the password, updates the profile, asks for phone codes,
// refreshes the access token for the API client (one refresh for any number of concurrent 401s)
// and signs out. Failures reach the pages as AuthException keys.
class AuthNotifier final : public Notifier<AuthState> {
    Q_OBJECT
    Q_PROPERTY(AuthState state READ state NOTIFY changed)

public:
    AuthNotifier();
    ~AuthNotifier() override;

    QCoro::Task<void> loginWithPassword(QString phone, QString password);
    QCoro::Task<void> loginWithSmsCode(QString phone, QString verificationCode);
    QCoro::Task<void> registerAccount(QString phone, QString password, QString confirmPassword,
                                      QString verificationCode, bool agreeTerms);
    // The session of a confirmed QR ticket; a failure to store it passes unchanged.
    QCoro::Task<void> loginWithQrTicket(AuthSession session);
    QCoro::Task<void> resetPassword(QString phone, QString verificationCode, QString newPassword,
                                    QString confirmPassword);
    QCoro::Task<void> changePassword(QString newPassword, QString confirmPassword);
    QCoro::Task<void> updateProfile(ProfileUpdate update);
    QCoro::Task<int> sendPhoneVerificationCode(QString phone, GeetestCaptchaResult captcha,
                                               QString scene);

    // The one sign-out: removes the stored tokens, disconnects the IM service, ends the session
    // (its holders are disposed, see ProviderContainer::endSession) and becomes
    // unauthenticated, then clears the stored user and the user's message and display caches. No
    // backend call. A failure to remove the tokens passes to the caller and leaves the session as
    // it was; a failure of the later clearing passes to the caller once all of it has run.
    QCoro::Task<void> signOut();

    // The API client's refresher after a 401 to a request with `rejectedAccessToken`: the new
    // access token, or nothing (the 401 then stands). While a refresh runs for the current
    // session, every caller of that session gets its result; a token the current session never
    // held (a request of an ended session) gets nothing and starts no refresh.
    QCoro::Task<std::optional<QString>> refreshAccessToken(QString rejectedAccessToken);

protected:
    AuthState build(Ref& ref) override;

private:
    using SignInCall = std::function<QCoro::Task<AuthSession>(AuthRepository&)>;

    QCoro::Task<void> restore(quint64 build);
    QCoro::Task<void> signInWith(SignInCall call, QString successLog, QString failureLog,
                                 QString fallbackKey);
    // The sign-in tail for the session `sessionEpoch` that a sign-in of `build` began.
    QCoro::Task<void> completeSignIn(AuthSession session, QString successLog, quint64 build,
                                     quint64 sessionEpoch);
    QCoro::Task<void> persistSession(AuthSession session);
    QCoro::Task<void> connectIm();
    // Clears the stored user and the caches of `userId` (none when it is empty).
    QCoro::Task<void> clearSessionData(QString userId);
    // Every change of the state goes through here: a change that ends the signed-in session
    // (sign-out, another user) ends the container's session scope first.
    void publish(AuthState next);
    QCoro::Task<void> runRefresh(std::shared_ptr<QPromise<std::optional<QString>>> promise,
                                 quint64 refreshId);
    void signOutInBackground(QString reason);
    bool isCurrent(quint64 build, quint64 sessionEpoch) const;
    // A sign-in or sign-out begins: the next session epoch, with no access token yet.
    quint64 beginSessionChange();

    AuthRepository* m_repository = nullptr;
    TokenStorage* m_tokens = nullptr;
    SessionStorage* m_sessions = nullptr;
    ImSessionLink* m_im = nullptr;
    QMetaObject::Connection m_imUnauthorized;

    // Changes with every build and disposal: work started by an older build is dropped.
    quint64 m_build = 0;
    // Changes with every sign-in and sign-out, so that work started for one session (a sign-in,
    // a restore, a profile update, a refresh) never writes into the next one: each checks it
    // after every await.
    quint64 m_sessionEpoch = 0;
    std::optional<QFuture<std::optional<QString>>> m_pendingRefresh;
    // The session the pending refresh was started for.
    quint64 m_pendingRefreshEpoch = 0;
    // The access tokens the current session has held (restored, signed in, refreshed).
    QSet<QString> m_sessionAccessTokens;
    quint64 m_refreshId = 0;
};

extern const Provider<AuthNotifier> authProvider;
