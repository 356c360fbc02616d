#include "features/messages/data/conversation_repository.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/im/data/await_im_result.h"
#include "features/im/data/im_sdk_providers.h"
#include "features/messages/models/conversation_fetch_exception.h"
#include "im/conversation_manager.h"
#include "im/im_sdk.h"

const Provider<ConversationRepository>
    conversationRepositoryProvider(QStringLiteral("conversationRepository"), [](Ref& ref) {
        return std::make_unique<ConversationRepository>(ref.read(imSdkProvider));
    });

ConversationRepository::ConversationRepository(im::ImSdk& sdk)
    : m_sdk(sdk)
{}

QCoro::Task<ConversationFetchPage> ConversationRepository::fetchConversations(QString nextSeq)
{
    const auto result = co_await awaitImResult(
        m_sdk.conversationManager().fetchConversationPage(nextSeq, kPageSize));
    if (!result.ok() || !result.data) {
        AppLogger::w(QStringLiteral("Fetch conversation list failed: %1 %2")
                         .arg(QString::number(result.code), result.desc));
        throw ConversationFetchException(result.code, result.desc);
    }
    co_return ConversationFetchPage{result.data->conversations, result.data->nextSeq,
                                    result.data->isFinished};
}

QCoro::Task<bool> ConversationRepository::clearUnreadCount(QString conversationId)
{
    const auto result =
        co_await awaitImResult(m_sdk.conversationManager().clearUnreadCount(conversationId, 0, 0));
    if (!result.ok()) {
        AppLogger::w(QStringLiteral("Clear conversation unread failed: %1 %2")
                         .arg(QString::number(result.code), result.desc));
        co_return false;
    }
    co_return true;
}

void ConversationRepository::addListener(im::ConversationListener* listener)
{
    m_sdk.conversationManager().addConversationListener(listener);
}

void ConversationRepository::removeListener(im::ConversationListener* listener)
{
    m_sdk.conversationManager().removeConversationListener(listener);
}
