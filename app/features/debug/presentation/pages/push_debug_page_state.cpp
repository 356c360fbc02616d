/*
 * Backs the push diagnostics page. Attaching the provider container starts the first load; before
 * that, the actions that need services return at once. Two coroutines do the long work, fetching
 * the registration id and registering push, and report through the log, the error text and the
 * changed signal. The page may be destroyed while they are suspended, so both hold a QPointer to
 * it and touch members after a wait only while it is set.
 */
#include "features/debug/presentation/pages/push_debug_page_state.h"

#include "app_engine.h"
#include "core/config/app_config.h"
#include "core/logger/log_error.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "features/im/data/push_service_provider.h"
#include "features/im/providers/im_connection_notifier.h"
#include "features/im/providers/offline_push_service.h"
#include "features/privacy/data/notification_permission_prefs.h"
#include "im/im_codes.h"
#include "push/push_service.h"

#include <QClipboard>
#include <QCoroSignal>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QSysInfo>
#include <QTime>

#include <chrono>

namespace {

// The timeout line in the log spells out the same 5 seconds, so the two have to change together.
constexpr std::chrono::seconds kRegistrationIdLimit{5};

// Reports only whether a key is configured, which keeps the key itself out of the on-screen log.
QString appKeyState(const QString& appKey)
{
    return appKey.isEmpty() ? QStringLiteral("(empty)") : QStringLiteral("(set)");
}

} // namespace

PushDebugPageState::PushDebugPageState(QObject* parent)
    : QObject(parent)
{}

PushDebugPageState::~PushDebugPageState() = default;

QString PushDebugPageState::osName() const
{
    return QSysInfo::kernelType();
}

QString PushDebugPageState::osVersion() const
{
    return QSysInfo::prettyProductName() + u' ' + QSysInfo::kernelVersion();
}

void PushDebugPageState::componentComplete()
{
    // The engine is looked up through this object, so this waits until QML has finished building
    // it; the constructor would be too early.
    attach(AppEngine::of(this)->container());
}

void PushDebugPageState::attach(ProviderContainer& container)
{
    m_container = &container;
    // The task isn't awaited: a QCoro task starts at once and runs on after its returned object is
    // dropped.
    loadPushInfo();
}

void PushDebugPageState::addLog(const QString& text)
{
    m_logLines.prepend(u'[' + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) +
                       QStringLiteral("] ") + text);
    // Lines are added at the front, so trimming the back drops the oldest.
    while (m_logLines.size() > kMaxLogLines) {
        m_logLines.removeLast();
    }
    // This also publishes fields the caller set just before, which is how loadPushInfo shows its
    // loading state.
    Q_EMIT changed();
}

void PushDebugPageState::clearLog()
{
    m_logLines.clear();
    Q_EMIT changed();
}

QCoro::Task<void> PushDebugPageState::loadPushInfo()
{
    QPointer self(this);
    if (!m_container) {
        co_return;
    }
    m_loading = true;
    // Only the error is cleared; an id from an earlier load stays shown until another fetch
    // succeeds.
    m_errorText.reset();
    addLog(QStringLiteral("开始获取推送信息..."));

    try {
        push::PushService& pushService = m_container->read(pushServiceProvider);
        QFuture<im::ImResult<QString>> id = pushService.fetchRegistrationId();
        QFutureWatcher<im::ImResult<QString>> watcher;
        // The watcher delivers its finished signal through the event loop, so a future that is
        // already done still wakes the wait below.
        watcher.setFuture(id);
        const auto signalled =
            co_await qCoro(&watcher, &QFutureWatcherBase::finished, kRegistrationIdLimit);
        if (!self) {
            co_return;
        }
        // A missed signal alone is no timeout: if the future has finished by now, its result is
        // used. After a real timeout the fetch isn't cancelled, but a late answer no longer
        // reaches the page.
        const bool timedOut = !signalled && !id.isFinished();
        if (timedOut) {
            addLog(QStringLiteral("⏱️ 获取 Registration ID 超时（5s）"));
            addLog(QStringLiteral("💡 提示: 请先登录并触发「手动注册推送」，再回来刷新"));
            m_errorText = QStringLiteral("获取超时: 推送可能尚未注册，请先手动注册");
        } else {
            // A cancelled or empty future has no result to take, so it is turned into an ordinary
            // failure and follows the same path.
            const im::ImResult<QString> result =
                id.isCanceled() || id.resultCount() == 0
                    ? im::ImResult<QString>::failure(im::code::kCancelled, QString())
                    : id.result();
            // A success without an id counts as a failure too, and an empty description is shown
            // as an unknown error.
            if (!result.ok() || !result.data || result.data->isEmpty()) {
                m_errorText = QStringLiteral("获取失败: ") +
                              (result.desc.isEmpty() ? QStringLiteral("未知错误") : result.desc);
                addLog(QStringLiteral("❌ 获取失败: code=%1, msg=%2")
                           .arg(result.code)
                           .arg(result.desc));
            } else {
                m_registrationId = *result.data;
                addLog(QStringLiteral("✅ 成功获取 Registration ID"));
            }
        }
    } catch (const std::exception& error) {
        // The exception may arrive after the wait, when the page is already gone.
        if (!self) {
            co_return;
        }
        m_errorText = QStringLiteral("发生异常: ") + LogError(error).text();
        addLog(QStringLiteral("❌ 异常: ") + LogError(error).text());
    }
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<void> PushDebugPageState::registerPushByHand()
{
    QPointer self(this);
    // The flag stays set through the reload at the end, so a second press is dropped until the id
    // has been fetched or has timed out.
    if (!m_container || m_registering) {
        co_return;
    }
    m_registering = true;
    m_errorText.reset();
    addLog(QStringLiteral("手动触发 registerPush..."));
    const ImConnectionState connection = m_container->read(imConnectionProvider).state();
    // The SDK app id comes from the connection's signature, so both are required. This early exit
    // has to clear the flag itself, or later presses would be refused.
    if (connection.status() != ImConnectionStatus::connected || !connection.userSig()) {
        addLog(QStringLiteral("❌ IM 未连接，无法注册推送"));
        m_registering = false;
        Q_EMIT changed();
        co_return;
    }
    const qint64 sdkAppId = connection.userSig()->sdkAppId;
    const QString appKey = AppConfig::pushAppKey();
    const int certificateId = AppConfig::pushApnsCertificateId();
    addLog(QStringLiteral("参数: sdkAppId=%1, appKey=%2, apnsCertificateID=%3")
               .arg(sdkAppId)
               .arg(appKeyState(appKey))
               .arg(certificateId));
    QCoro::Task<void> registering =
        m_container->read(offlinePushServiceProvider).registerPush(certificateId, appKey, sdkAppId);
    co_await std::move(registering);
    if (!self) {
        co_return;
    }
    // registerPush hands back no result, so its outcome is seen by fetching the id again.
    co_await loadPushInfo();
    if (!self) {
        co_return;
    }
    m_registering = false;
    Q_EMIT changed();
}

void PushDebugPageState::copyRegistrationId()
{
    if (!m_registrationId) {
        return;
    }
    // The clipboard needs a QGuiApplication; under a plain QCoreApplication the cast gives null
    // and nothing is copied.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        app->clipboard()->setText(*m_registrationId);
    }
    addLog(QStringLiteral("📋 Token 已复制"));
}

void PushDebugPageState::resetPermissionPrompt()
{
    if (!m_container) {
        return;
    }
    try {
        NotificationPermissionPrefs(m_container->read(preferenceStoreProvider)).reset();
    } catch (const std::exception& error) {
        m_errorText = QStringLiteral("发生异常: ") + LogError(error).text();
        addLog(QStringLiteral("❌ 异常: ") + LogError(error).text());
        // Leaves before the success line; addLog has already announced the error text.
        return;
    }
    addLog(QStringLiteral("已重置推送权限引导状态（下次进消息页会重新询问）"));
}
