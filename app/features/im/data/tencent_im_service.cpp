/*
 * Wraps the callback-style SDK in coroutines. Each operation starts an SDK call, awaits its answer
 * through awaitImResult and then throws, logs or records the outcome. ensureInitialized comes
 * first: m_initialized and m_sdkAppId remember what the SDK accepted, and logout, syncSelfProfile
 * and the destructor do nothing with the SDK while m_initialized is false. Connection events take
 * the other way, from the SDK through ConnectionEvents to the callbacks stored here.
 */
#include "features/im/data/tencent_im_service.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/im/data/await_im_result.h"
#include "features/im/data/im_sdk_providers.h"
#include "features/im/models/tencent_im_exception.h"

#include <QPointer>

const Provider<TencentImService>
    tencentImServiceProvider(QStringLiteral("tencentImService"), [](Ref& ref) {
        return std::make_unique<TencentImService>(ref.read(imSdkProvider),
                                                  ref.read(imInitOptionsProvider));
    });

namespace {

// Joins an SDK code and its text for logs and exception messages: 5 and "busy" give "5 busy".
QString codeAndText(int code, const QString& text)
{
    return QString::number(code) + u' ' + text;
}

} // namespace

// The four connection events the application follows, each logged; the service's callbacks
// are read when the event arrives.
class TencentImService::ConnectionEvents final : public im::ConnectionListener {
public:
    explicit ConnectionEvents(TencentImService& service)
        : m_service(&service)
    {}

    void onConnected() override { AppLogger::i(QStringLiteral("Tencent IM connected")); }

    void onConnectFailed(int code, const QString& text) override
    {
        AppLogger::w(QStringLiteral("Tencent IM connect failed: ") + codeAndText(code, text));
    }

    void onKickedOffline() override
    {
        AppLogger::w(QStringLiteral("Tencent IM kicked offline"));
        // Calling an empty std::function would throw, so an event without a callback ends at its
        // log line.
        if (m_service && m_service->m_onKickedOffline) {
            m_service->m_onKickedOffline();
        }
    }

    void onUserSigExpired() override
    {
        AppLogger::w(QStringLiteral("Tencent IM userSig expired"));
        if (m_service && m_service->m_onUserSigExpired) {
            m_service->m_onUserSigExpired();
        }
    }

private:
    QPointer<TencentImService> m_service;
};

TencentImService::TencentImService(im::ImSdk& sdk, im::InitOptions options)
    : m_sdk(sdk)
    , m_options(std::move(options))
{}

// The SDK outlives this service: it must not call a listener that is gone.
TencentImService::~TencentImService()
{
    // Without an accepted initialisation there is nothing to take back from the SDK.
    if (m_initialized) {
        m_sdk.uninitialize();
    }
}

void TencentImService::setOnKickedOffline(std::function<void()> callback)
{
    m_onKickedOffline = std::move(callback);
}

void TencentImService::setOnUserSigExpired(std::function<void()> callback)
{
    m_onUserSigExpired = std::move(callback);
}

// Leaves the SDK initialised with sdkAppId or throws. After a refusal m_initialized stays false,
// so the next call starts over instead of returning early.
QCoro::Task<void> TencentImService::ensureInitialized(qint64 sdkAppId)
{
    // The service may be destroyed while the coroutine is suspended; self then turns null and no
    // member may be touched.
    QPointer self(this);
    if (m_initialized && m_sdkAppId == sdkAppId) {
        co_return;
    }
    // A different id needs a fresh start: with 100 active and 200 asked for, the SDK is
    // uninitialised first. The fields are cleared before the await, so a failed change does not
    // leave 100 recorded as active.
    if (m_initialized) {
        m_sdk.uninitialize();
        m_initialized = false;
        m_sdkAppId = 0;
    }
    // The SDK takes the listener of the latest initialisation at once and drops the one before.
    m_events = std::make_unique<ConnectionEvents>(*this);
    QFuture<im::ImResult<bool>> answer = m_sdk.initialize(sdkAppId, m_events.get(), m_options);
    const im::ImResult<bool> result = co_await awaitImResult(std::move(answer));
    if (!self) {
        co_return;
    }
    // The answer must be ok and also carry true; an ok answer with false or with no data counts as
    // a refusal.
    if (!result.ok() || result.data != true) {
        throw TencentImException(QStringLiteral("init failed: ") +
                                 codeAndText(result.code, result.desc));
    }
    // Set only once the SDK has accepted, because the early return above and logout rely on it.
    m_initialized = true;
    m_sdkAppId = sdkAppId;
    AppLogger::i(QStringLiteral("Tencent IM SDK initialized: sdkAppId=") +
                 QString::number(sdkAppId));
}

// Logs in as userId, first ending a session that does not fit. Both texts are taken by value,
// since the coroutine can outlive the caller's arguments. Expects ensureInitialized to have
// succeeded.
QCoro::Task<void> TencentImService::login(QString userId, QString userSig)
{
    QPointer self(this);
    const im::LoginStatus status = m_sdk.loginStatus();
    if (status == im::LoginStatus::LoggedIn || status == im::LoginStatus::LoggingIn) {
        const im::ImResult<QString> current = m_sdk.loggedInUserId();
        // Only a finished login of the same user is kept. With "u1" logged in, login("u1") returns
        // here, while login("u2") logs out first; so does login("u1") while an earlier login is
        // still running.
        if (current.ok() && current.data == userId && status == im::LoginStatus::LoggedIn) {
            AppLogger::d(QStringLiteral("Tencent IM already logged in as ") + userId);
            co_return;
        }
        // A logout that the SDK refuses is only logged, so the new login is tried all the same.
        co_await logout();
        if (!self) {
            co_return;
        }
    }
    QFuture<im::ImResult<void>> answer = m_sdk.login(userId, userSig);
    const im::ImResult<void> result = co_await awaitImResult(std::move(answer));
    // Checked before the result: once the service is gone, a refused login is not reported either.
    if (!self) {
        co_return;
    }
    if (!result.ok()) {
        throw TencentImException(QStringLiteral("login failed: ") +
                                 codeAndText(result.code, result.desc));
    }
    AppLogger::i(QStringLiteral("Tencent IM login success: userId=") + userId);
}

// Ends the SDK session if there is one. A refusal does not throw, so callers cannot tell it from
// success by the return.
QCoro::Task<void> TencentImService::logout()
{
    // Tested before the SDK is asked for its login status, so an SDK that was not initialised is
    // left alone.
    if (!m_initialized) {
        co_return;
    }
    if (m_sdk.loginStatus() == im::LoginStatus::LoggedOut) {
        AppLogger::d(QStringLiteral("Tencent IM already logged out"));
        co_return;
    }
    QFuture<im::ImResult<void>> answer = m_sdk.logout();
    const im::ImResult<void> result = co_await awaitImResult(std::move(answer));
    // From here on only the local result is used, so no check for a destroyed service is needed.
    if (!result.ok()) {
        AppLogger::w(QStringLiteral("Tencent IM logout failed: ") +
                     codeAndText(result.code, result.desc));
        co_return;
    }
    AppLogger::i(QStringLiteral("Tencent IM logged out"));
}

// Sends the own name and avatar to the SDK. Without a live login it returns quietly, as it does
// when neither value holds any text.
QCoro::Task<void> TencentImService::syncSelfProfile(std::optional<QString> nickName,
                                                    std::optional<QString> faceUrl)
{
    if (!m_initialized || m_sdk.loginStatus() != im::LoginStatus::LoggedIn) {
        co_return;
    }
    // Trimming comes before the emptiness test, so "  " counts as no name and " Ann " is sent as
    // "Ann".
    if (nickName) {
        nickName = nickName->trimmed();
    }
    if (faceUrl) {
        faceUrl = faceUrl->trimmed();
    }
    const bool hasName = nickName && !nickName->isEmpty();
    const bool hasFace = faceUrl && !faceUrl->isEmpty();
    // Returning here avoids an SDK call that would carry no text at all.
    if (!hasName && !hasFace) {
        co_return;
    }
    // Temporaries inside a co_await expression are destroyed twice by GCC 12: every argument
    // is made before the await.
    const im::SelfProfileUpdate update{nickName, faceUrl};
    QFuture<im::ImResult<void>> answer = m_sdk.updateSelfProfile(update);
    const im::ImResult<void> result = co_await awaitImResult(std::move(answer));
    if (!result.ok()) {
        AppLogger::w(QStringLiteral("Tencent IM setSelfInfo failed: ") +
                     codeAndText(result.code, result.desc));
        co_return;
    }
    // The name may be absent when only the avatar was given; the log then shows an empty one.
    AppLogger::i(QStringLiteral("Tencent IM profile synced: nickName=") +
                 nickName.value_or(QString()));
}
