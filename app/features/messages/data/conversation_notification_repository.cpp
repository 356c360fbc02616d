#include "features/messages/data/conversation_notification_repository.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/conversation/models/chat_target.h"
#include "features/im/data/await_im_result.h"
#include "features/im/data/im_sdk_providers.h"
#include "features/messages/models/conversation_notification_exception.h"
#include "im/conversation_manager.h"
#include "im/im_sdk.h"

const Provider<ConversationNotificationRepository> conversationNotificationRepositoryProvider(
    QStringLiteral("conversationNotificationRepository"), [](Ref& ref) {
        return std::make_unique<ConversationNotificationRepository>(ref.read(imSdkProvider));
    });

namespace {

QCoro::Task<bool> isPeerMuted(im::ConversationManager& conversations, QString userId)
{
    QStringList peers;
    peers.append(userId);
    const auto options = co_await awaitImResult(conversations.fetchC2cReceiveOptions(peers));
    if (!options.ok() || !options.data || options.data->isEmpty()) {
        AppLogger::w(QStringLiteral("Fetch C2C receive message opt failed: %1 %2")
                         .arg(QString::number(options.code), options.desc));
        co_return false;
    }
    co_return options.data->first().option != 0;
}

QCoro::Task<bool> isGroupMuted(im::ConversationManager& conversations, QString conversationId)
{
    const auto conversation =
        co_await awaitImResult(conversations.fetchConversation(conversationId));
    if (!conversation.ok() || !conversation.data) {
        AppLogger::w(QStringLiteral("Fetch group receive message opt failed: %1 %2")
                         .arg(QString::number(conversation.code), conversation.desc));
        co_return false;
    }
    co_return conversation.data->recvOpt != 0;
}

} // namespace

ConversationNotificationRepository::ConversationNotificationRepository(im::ImSdk& sdk)
    : m_sdk(sdk)
{}

QCoro::Task<bool> ConversationNotificationRepository::isMuted(ChatTarget target)
{
    im::ConversationManager& conversations = m_sdk.conversationManager();
    if (target.kind == ChatKind::c2c) {
        return isPeerMuted(conversations, target.id);
    }
    return isGroupMuted(conversations, target.conversationId());
}

QCoro::Task<void> ConversationNotificationRepository::setMuted(bool muted, ChatTarget target)
{
    const auto option =
        muted ? im::ReceiveOption::ReceiveWithoutNotify : im::ReceiveOption::ReceiveAndNotify;
    im::ConversationManager& conversations = m_sdk.conversationManager();
    QFuture<im::ImResult<void>> answer;
    if (target.kind == ChatKind::c2c) {
        QStringList peers;
        peers.append(target.id);
        answer = conversations.setC2cReceiveOption(peers, option);
    } else {
        answer = conversations.setGroupReceiveOption(target.id, option);
    }
    const auto result = co_await awaitImResult(std::move(answer));
    if (!result.ok()) {
        AppLogger::w(QStringLiteral("Set receive message opt failed: %1 %2")
                         .arg(QString::number(result.code), result.desc));
        throw ConversationNotificationException(result.code, result.desc);
    }
}
