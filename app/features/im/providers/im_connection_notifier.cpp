/*
 * Takes the connection from access token to sign-in record, SDK initialisation and login, then
 * runs the post-connect steps without holding up the caller. Two fields steer it: m_busy admits
 * one attempt at a time, and m_attempt is the number that tells a resumed coroutine whether its
 * work still counts. Connecting, disconnecting, a login timeout and disposal each raise that
 * number, which makes earlier work stale without cancelling it. build must have run first, since
 * it fills the service pointers the other methods use.
 */
#include "features/im/providers/im_connection_notifier.h"

#include "core/logger/app_logger.h"
#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "core/storage/token_storage.h"
#include "features/auth/models/auth_exception.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/im/data/im_repository.h"
#include "features/im/data/im_sdk_config_storage.h"
#include "features/im/data/tencent_im_service.h"
#include "features/im/models/tencent_im_exception.h"
#include "features/im/providers/im_post_connect_services.h"
#include "features/im/providers/offline_push_service.h"
#include "features/im/providers/user_profile_change_watcher.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

// Constructed empty; the services it needs are read in build.
const Provider<ImConnectionNotifier> imConnectionProvider(QStringLiteral("imConnection"), [](Ref&) {
    return std::make_unique<ImConnectionNotifier>();
});

namespace {

const QString kImUnavailable = QStringLiteral("errorImUnavailable");

// Awaits a task whose caller cannot wait for it, and logs a failure that would otherwise go
// unnoticed. The task and the text are taken by value, so the coroutine's own frame keeps them
// alive.
QCoro::Task<void> runDetached(QCoro::Task<void> task, QString failureLog)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        AppLogger::w(failureLog, error);
    }
}

} // namespace

ImConnectionNotifier::ImConnectionNotifier() = default;

ImConnectionNotifier::~ImConnectionNotifier() = default;

// Collects the services and hooks into the SDK events. The callbacks capture this, so disposal has
// to clear them; the QPointer covers a service that is destroyed before that. Building does not
// connect by itself.
ImConnectionState ImConnectionNotifier::build(Ref& ref)
{
    m_service = &ref.read(tencentImServiceProvider);
    m_repository = &ref.read(imRepositoryProvider);
    m_config = &ref.read(imSdkConfigStorageProvider);
    m_push = &ref.read(offlinePushServiceProvider);
    m_tokens = &ref.read(tokenStorageProvider);

    QPointer<TencentImService> service = m_service;
    service->setOnUserSigExpired([this] { handleUserSigExpired(); });
    service->setOnKickedOffline([this] { handleKickedOffline(); });
    ref.onDispose([this, service] {
        // Work still running for this holder writes nothing any more.
        ++m_attempt;
        m_busy = false;
        if (service) {
            service->setOnUserSigExpired({});
            service->setOnKickedOffline({});
        }
    });
    return ImConnectionState::disconnected();
}

void ImConnectionNotifier::retry()
{
    // The returned task is dropped on purpose: the attempt runs on and reports through the state.
    connect(true);
}

// Runs one attempt from start to end. Every exit of an attempt that is still current must release
// m_busy, or no later connect would get past the first check.
QCoro::Task<void> ImConnectionNotifier::connect(bool force)
{
    QPointer self(this);
    // Comes before force is looked at: force only overrides the check for an existing connection.
    if (m_busy) {
        co_return;
    }
    if (!force && state().status() == ImConnectionStatus::connected) {
        co_return;
    }
    m_busy = true;
    // If this is attempt 4 and a disconnect raises the number to 5, isCurrent(4) is false after
    // the next await and the attempt stops.
    const quint64 attempt = ++m_attempt;
    setState(ImConnectionState::connecting());
    QElapsedTimer stopwatch;
    stopwatch.start();
    bool loggedIn = false;
    try {
        const std::optional<QString> token = co_await m_tokens->readAccessToken();
        // A stale attempt leaves m_busy alone, as the flag may by now belong to a newer attempt.
        if (!self || !isCurrent(attempt)) {
            co_return;
        }
        // Having no token means nobody is signed in, which is no failure: the state returns to
        // disconnected without an error key.
        if (!token || token->isEmpty()) {
            setState(ImConnectionState::disconnected());
            m_busy = false;
            co_return;
        }
        // The times count from the start of the attempt, not per step: token=20ms and
        // usersig=120ms mean the record took about 100 ms.
        const qint64 tokenMs = stopwatch.elapsed();

        // The sign-in record and the warm-up with the last application id run at once; a
        // warm-up this attempt no longer waits for ends by itself.
        QCoro::Task<ImUserSig> userSigCall = m_repository->fetchUserSig(*token);
        std::optional<QCoro::Task<void>> warmUp;
        // Without a stored id there is nothing to warm up with, and the initialisation waits for
        // the record.
        if (const std::optional<qint64> cachedId = m_config->readSdkAppId()) {
            warmUp.emplace(m_service->ensureInitialized(*cachedId));
        }
        const ImUserSig userSig = co_await std::move(userSigCall);
        if (!self || !isCurrent(attempt)) {
            co_return;
        }
        const qint64 userSigMs = stopwatch.elapsed();
        // A store that fails costs only the next warm-up, so the attempt goes on.
        try {
            m_config->saveSdkAppId(userSig.sdkAppId);
        } catch (const PreferenceStoreError& error) {
            AppLogger::w(QStringLiteral("Storing the IM application id failed"), error);
        }

        // The warm-up has to end before the next initialisation, so that the two do not run
        // against each other in the service. Its failure is not the attempt's failure.
        if (warmUp) {
            try {
                co_await std::move(*warmUp);
            } catch (const std::exception& error) {
                if (self) {
                    AppLogger::w(QStringLiteral("IM SDK warmup init failed, re-initializing"),
                                 error);
                }
            }
            if (!self || !isCurrent(attempt)) {
                co_return;
            }
        }
        // Settles the id that counts. If the warm-up used 100 and the record says 100, this
        // returns at once; if the record says 200, the SDK is initialised again; after a failed
        // warm-up it is the second try.
        co_await m_service->ensureInitialized(userSig.sdkAppId);
        if (!self || !isCurrent(attempt)) {
            co_return;
        }
        const qint64 initMs = stopwatch.elapsed();

        // A service that takes the connection and never answers must not hold the attempt.
        QTimer::singleShot(m_loginTimeout, this, [this, attempt] { loginTimedOut(attempt); });
        co_await m_service->login(userSig.userId, userSig.userSig);
        if (!self) {
            co_return;
        }
        // The login succeeded but came too late. It is only noted here, and the logout follows
        // after the try block.
        if (!isCurrent(attempt)) {
            loggedIn = true;
        } else {
            const qint64 loginMs = stopwatch.elapsed();
            setState(ImConnectionState::connected(userSig));
            AppLogger::i(QStringLiteral("IM connection established for %1 (token=%2ms usersig=%3ms "
                                        "init=%4ms login=%5ms)")
                             .arg(userSig.userId)
                             .arg(tokenMs)
                             .arg(userSigMs)
                             .arg(initMs)
                             .arg(loginMs));
            // Not awaited: connect completes once the login stands, and the later steps log their
            // own failures.
            runPostConnect(attempt);
            m_busy = false;
            co_return;
        }
    } catch (const AuthException& error) {
        // An AuthException brings its own message key, which becomes the state's error key; the
        // handlers below share a general one.
        if (!self || !isCurrent(attempt)) {
            co_return;
        }
        AppLogger::w(QStringLiteral("IM connect failed: ") + error.messageKey());
        setState(ImConnectionState::failed(error.messageKey()));
    } catch (const TencentImException& error) {
        // This handler must stand before the one for std::exception, the base class, which would
        // otherwise take refusals too and log them as unexpected errors.
        if (!self || !isCurrent(attempt)) {
            co_return;
        }
        AppLogger::w(QStringLiteral("IM connect failed"), error);
        setState(ImConnectionState::failed(kImUnavailable));
    } catch (const std::exception& error) {
        if (!self || !isCurrent(attempt)) {
            co_return;
        }
        AppLogger::e(QStringLiteral("IM connect failed"), error, LogStackTrace::current());
        setState(ImConnectionState::failed(kImUnavailable));
    }
    if (loggedIn) {
        co_await dropOvertakenLogin();
        co_return;
    }
    // Reached after a failure of the current attempt, so that a retry can start.
    m_busy = false;
}

QCoro::Task<void> ImConnectionNotifier::dropOvertakenLogin()
{
    // A running newer attempt replaces this login with its own, and a connected state belongs to a
    // newer attempt that has finished. Logging out in either case would hit the wrong session.
    if (m_busy || state().status() == ImConnectionStatus::connected) {
        co_return;
    }
    AppLogger::i(QStringLiteral("IM connect attempt overtaken after login; logging out"));
    try {
        co_await m_service->logout();
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("IM logout of an overtaken attempt failed"), error);
    }
}

void ImConnectionNotifier::loginTimedOut(quint64 attempt)
{
    // The timer is not cancelled when the login is answered. After a login that took 3 seconds it
    // still fires at its deadline, finds the state connected and returns.
    if (!isCurrent(attempt) || state().status() != ImConnectionStatus::connecting) {
        return;
    }
    AppLogger::w(QStringLiteral("IM connect failed: the IM service did not answer the login"));
    // The attempt's own await drops whatever the login still brings.
    ++m_attempt;
    m_busy = false;
    setState(ImConnectionState::failed(kImUnavailable));
    // This is no coroutine and cannot await the logout, so the task is handed to runDetached.
    runDetached(m_service->logout(), QStringLiteral("IM logout after a login timeout failed"));
}

// Runs what follows a login: own profile, profile watcher, push listener, then the registered
// initializers. A failed profile sync does not stop the rest.
QCoro::Task<void> ImConnectionNotifier::runPostConnect(quint64 attempt)
{
    QPointer self(this);
    QElapsedTimer stopwatch;
    stopwatch.start();
    try {
        // GCC 12 destroys temporaries of a co_await expression twice: the arguments are locals.
        const std::optional<QString> userName;
        const std::optional<QString> userAvatar;
        // Both values are absent, which makes syncSelfProfile take them from the signed-in user.
        co_await syncSelfProfile(userName, userAvatar);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("IM post-connect profile sync failed"), error);
    }
    // A sign-out (or a newer attempt) since the connect owns what comes next.
    if (!self || !isCurrent(attempt)) {
        co_return;
    }
    ProviderContainer& container = ref().container();
    // The result is not used; the read is there so that the watcher exists.
    container.read(userProfileChangeWatcherProvider);
    try {
        // Harmless on a reconnect, since the push service adds itself only once.
        m_push->addPushListener();
        // A copy: an initializer may add to the list while the others wait.
        const QList<ImPostConnectServices::Initializer> initializers =
            container.read(imPostConnectServicesProvider).initializers();
        for (const auto& initialize : initializers) {
            co_await initialize();
            // Checked after each initializer, so a sign-out during one keeps the next from
            // starting.
            if (!self || !isCurrent(attempt)) {
                co_return;
            }
        }
    } catch (const std::exception& error) {
        if (!self || !isCurrent(attempt)) {
            co_return;
        }
        AppLogger::w(QStringLiteral("IM post-connect service init failed"), error);
    }
    // Also reached when an initializer failed; the line marks the end of the steps, not their
    // success.
    AppLogger::i(QStringLiteral("IM post-connect done (%1ms)").arg(stopwatch.elapsed()));
}

// Raises the attempt number before the first await, so a running connect is stale from this moment
// on.
QCoro::Task<void> ImConnectionNotifier::disconnect()
{
    QPointer self(this);
    // Released here because the overtaken attempt will not do it; a new connect may begin while
    // this one still waits.
    m_busy = false;
    const quint64 attempt = ++m_attempt;
    // The logout runs even when dropping the push registration failed: a sign-out must not
    // leave the SDK logged in.
    try {
        co_await m_push->unregisterPush();
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("IM disconnect failed"), error, LogStackTrace::current());
    }
    if (!self) {
        co_return;
    }
    try {
        co_await m_service->logout();
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("IM disconnect failed"), error, LogStackTrace::current());
    }
    // A connect that began meanwhile owns the state.
    if (self && isCurrent(attempt)) {
        setState(ImConnectionState::disconnected());
    }
}

QCoro::Task<void> ImConnectionNotifier::syncSelfProfile(std::optional<QString> nickName,
                                                        std::optional<QString> faceUrl)
{
    // Outside a live connection the call is dropped, not kept for later.
    if (state().status() != ImConnectionStatus::connected) {
        co_return;
    }
    // Each absent value is filled on its own, so a given name can go with the user's avatar. With
    // nobody signed in the gaps stay, and the service skips a call without any text.
    if (!nickName || !faceUrl) {
        const std::optional<AuthUser> user = ref().container().read(authProvider).state().user();
        if (!nickName && user) {
            nickName = user->displayName;
        }
        if (!faceUrl && user) {
            faceUrl = user->avatarUrl;
        }
    }
    QCoro::Task<void> synced = m_service->syncSelfProfile(nickName, faceUrl);
    co_await std::move(synced);
}

// Connecting again goes through the whole sequence, which fetches a new sign-in record in place of
// the expired one.
void ImConnectionNotifier::handleUserSigExpired()
{
    AppLogger::i(QStringLiteral("Refreshing IM userSig after expiration"));
    setState(ImConnectionState::disconnected());
    connect(true);
}

// Publishes the state and starts nothing; a later connect or retry brings the connection back.
void ImConnectionNotifier::handleKickedOffline()
{
    AppLogger::w(QStringLiteral("IM session kicked offline"));
    setState(ImConnectionState::disconnected());
}
