#include "features/messages/data/conversation_pin_repository.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/conversation/models/chat_target.h"
#include "features/im/data/await_im_result.h"
#include "features/im/data/im_sdk_providers.h"
#include "features/messages/models/conversation_pin_exception.h"
#include "im/conversation_manager.h"
#include "im/im_sdk.h"

const Provider<ConversationPinRepository>
    conversationPinRepositoryProvider(QStringLiteral("conversationPinRepository"), [](Ref& ref) {
        return std::make_unique<ConversationPinRepository>(ref.read(imSdkProvider));
    });

ConversationPinRepository::ConversationPinRepository(im::ImSdk& sdk)
    : m_sdk(sdk)
{}

QCoro::Task<bool> ConversationPinRepository::isPinned(ChatTarget target)
{
    const auto result = co_await awaitImResult(
        m_sdk.conversationManager().fetchConversation(target.conversationId()));
    if (!result.ok() || !result.data) {
        AppLogger::w(QStringLiteral("Fetch conversation pin status failed: %1 %2")
                         .arg(QString::number(result.code), result.desc));
        co_return false;
    }
    co_return result.data->isPinned;
}

QCoro::Task<void> ConversationPinRepository::setPinned(bool pinned, ChatTarget target)
{
    const auto result = co_await awaitImResult(
        m_sdk.conversationManager().setConversationPinned(target.conversationId(), pinned));
    if (!result.ok()) {
        AppLogger::w(QStringLiteral("Set conversation pin failed: %1 %2")
                         .arg(QString::number(result.code), result.desc));
        throw ConversationPinException(result.code, result.desc);
    }
}
