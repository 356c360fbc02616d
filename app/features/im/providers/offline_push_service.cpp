/*
 * Registers the device for push and turns a tapped notification into an open chat. Two flags keep
 * the state apart: m_listenerAdded for the click listener, which stays until destruction, and
 * m_registered for the push registration, which comes and goes. A tap travels from
 * onNotificationClicked through parseChatTargetFromExt to openChat, which looks at the navigator
 * and the signed-in user before it pushes the chat route.
 */
#include "features/im/providers/offline_push_service.h"

#include "core/logger/app_logger.h"
#include "core/network/json_text.h"
#include "core/router/app_router.h"
#include "core/router/root_navigator.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/im/data/await_im_result.h"
#include "features/im/data/push_service_provider.h"
#include "push/push_service.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>

const Provider<OfflinePushService>
    offlinePushServiceProvider(QStringLiteral("offlinePushService"), [](Ref& ref) {
        // The container is handed over so that the user and the router are looked up when a tap is
        // handled, not when the service is built.
        return std::make_unique<OfflinePushService>(ref.read(pushServiceProvider), ref.container());
    });

namespace {

// Lets the log say whether a key was given without writing the key itself.
QString appKeyState(const QString& appKey)
{
    return appKey.isEmpty() ? QStringLiteral("(empty)") : QStringLiteral("(set)");
}

// "userID" and "groupID" are texts or absent; anything else makes the extension unreadable.
bool isTextOrAbsent(const QJsonValue& value)
{
    // A JSON null is neither undefined nor a text, so it is turned down like a number.
    return value.isUndefined() || value.isString();
}

} // namespace

OfflinePushService::OfflinePushService(push::PushService& push, ProviderContainer& container)
    : m_push(push)
    , m_container(container)
{}

// The push module outlives this service: it must not call a listener that is gone.
OfflinePushService::~OfflinePushService()
{
    if (m_listenerAdded) {
        m_push.removePushListener(this);
    }
}

void OfflinePushService::addPushListener()
{
    // A second registration of the same listener could deliver a tap twice. unregisterPush does
    // not reset the flag, because it leaves the listener in place.
    if (m_listenerAdded) {
        return;
    }
    m_listenerAdded = true;
    m_push.addPushListener(this);
    AppLogger::i(QStringLiteral("Push listener registered"));
}

// Registers once and then returns early until unregisterPush. Failures are logged, not thrown.
// sdkAppId is used only for the log line; the push module gets the certificate id and the key.
QCoro::Task<void> OfflinePushService::registerPush(int apnsCertificateId, QString appKey,
                                                   qint64 sdkAppId)
{
    QPointer self(this);
    if (m_registered) {
        co_return;
    }
    addPushListener();
    // Ids from 1 up count as set. With 0 or less the registration still goes ahead, and the log
    // warns instead.
    const bool certificateSet = apnsCertificateId >= 1;
    AppLogger::i(
        QStringLiteral(
            "🚀 [Push] 开始注册推送(官方Demo方式): sdkAppId 由 IM 登录态自动获取(调用方传入=") +
        QString::number(sdkAppId) + QStringLiteral("), appKey=") + appKeyState(appKey) +
        QStringLiteral(", apnsCertificateID=") + QString::number(apnsCertificateId) +
        (certificateSet ? QStringLiteral(" ✅") : QStringLiteral(" ⚠️ 未设置")));
    QFuture<im::ImResult<void>> answer = m_push.registerPush(apnsCertificateId, appKey);
    const im::ImResult<void> registered = co_await awaitImResult(std::move(answer));
    if (!self) {
        co_return;
    }
    // m_registered stays false after a refusal, so a later call tries again and unregisterPush has
    // nothing to undo.
    if (!registered.ok()) {
        AppLogger::w(QStringLiteral("❌ [Push] 注册失败: code=") + QString::number(registered.code) +
                     QStringLiteral(", msg=") + registered.desc);
        co_return;
    }
    m_registered = true;
    if (certificateSet) {
        AppLogger::i(QStringLiteral("✅ [Push] 推送注册成功: busID(证书ID)=") +
                     QString::number(apnsCertificateId) +
                     QStringLiteral("（生产证书/Production）"));
    } else {
        AppLogger::i(
            QStringLiteral("⚠️ [Push] 推送注册成功但未设置 APNs 证书 ID，iOS "
                           "离线推送将无法下发，"
                           "请检查 AppConfig.pushApnsCertificateId"));
    }
    // The id is fetched for the log alone; a failure here leaves the registration standing.
    QFuture<im::ImResult<QString>> idAnswer = m_push.fetchRegistrationId();
    const im::ImResult<QString> id = co_await awaitImResult(std::move(idAnswer));
    if (!self) {
        co_return;
    }
    if (id.ok() && id.data && !id.data->isEmpty()) {
        AppLogger::i(QStringLiteral("📱 [Push] RegistrationID: ") + *id.data);
    } else {
        AppLogger::w(QStringLiteral("⚠️ [Push] 获取 RegistrationID 失败: code=") +
                     QString::number(id.code));
    }
}

QCoro::Task<void> OfflinePushService::unregisterPush()
{
    if (!m_registered) {
        co_return;
    }
    // Cleared before the await, so a second call in the meantime returns at once.
    m_registered = false;
    QFuture<im::ImResult<void>> answer = m_push.unregisterPush();
    // The result is dropped: a refusal by the push module is not reported, and the service counts
    // as unregistered either way.
    co_await awaitImResult(std::move(answer));
}

// Reads the chat out of a notification's extension text; whatever cannot be read gives nullopt,
// not an exception.
std::optional<ChatTarget> OfflinePushService::parseChatTargetFromExt(const QString& ext)
{
    if (ext.isEmpty()) {
        return std::nullopt;
    }
    try {
        const json_text::ParseResult parsed = json_text::parse(ext);
        if (!parsed.value || !parsed.value->isObject()) {
            return std::nullopt;
        }
        const QJsonObject object = parsed.value->toObject();
        const QJsonValue userId = object.value(QStringLiteral("userID"));
        const QJsonValue groupId = object.value(QStringLiteral("groupID"));
        if (!isTextOrAbsent(userId) || !isTextOrAbsent(groupId)) {
            return std::nullopt;
        }
        // The group is tried first: {"groupID":"g1","userID":"u1"} opens the group g1. An absent
        // key reads as an empty text and falls through to the next form.
        if (!groupId.toString().isEmpty()) {
            return ChatTarget{ChatKind::workGroup, groupId.toString(), QString()};
        }
        if (!userId.toString().isEmpty()) {
            return ChatTarget{ChatKind::c2c, userId.toString(), QString()};
        }
        // With neither id present, the object is read as a serialised ChatTarget; an exception
        // from that ends in the handler below.
        return ChatTarget::fromJson(object);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Parses at once but opens the chat through the event loop. The queued call holds its own copy of
// the target and is bound to this object, so it is dropped if the service is destroyed first.
void OfflinePushService::onNotificationClicked(const QString& ext)
{
    AppLogger::i(QStringLiteral("Push notification clicked: ext=") + ext);
    const std::optional<ChatTarget> target = parseChatTargetFromExt(ext);
    if (!target) {
        AppLogger::w(QStringLiteral("Push click: unable to parse chat target"));
        return;
    }
    // After the tap has been handled, as after the next frame.
    QMetaObject::invokeMethod(
        this, [this, target = *target] { openChat(target); }, Qt::QueuedConnection);
}

void OfflinePushService::openChat(const ChatTarget& target)
{
    // Without a navigator there is nowhere to show the chat; the tap is dropped, not kept for
    // later.
    if (!RootNavigator::instance().currentContext()) {
        AppLogger::w(QStringLiteral("Push click: no navigator context"));
        return;
    }
    // A chat needs a partner: an empty id, or one's own id in a one-to-one target, names none.
    const std::optional<AuthUser> user = m_container.read(authProvider).state().user();
    // For the signed-in user "u1" a one-to-one target "u1" is dropped, while a group with the id
    // "u1" passes. With nobody signed in only the empty id is refused here.
    if (target.id.isEmpty() || (target.kind == ChatKind::c2c && user && target.id == user->id)) {
        AppLogger::w(QStringLiteral("Push click: the chat target names no partner"));
        return;
    }
    m_container.read(appRouterProvider)
        .push(QStringLiteral("/chat"), QVariant::fromValue(target), AppRouter::ResultCallback());
}
