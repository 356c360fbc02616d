#include "features/messages/data/conversation_read_state_repository.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/conversation/models/chat_target.h"
#include "features/im/data/await_im_result.h"
#include "features/im/data/im_sdk_providers.h"
#include "features/messages/models/conversation_read_state_exception.h"
#include "im/conversation_manager.h"
#include "im/im_sdk.h"

#include <QDateTime>

const Provider<ConversationReadStateRepository> conversationReadStateRepositoryProvider(
    QStringLiteral("conversationReadStateRepository"), [](Ref& ref) {
        return std::make_unique<ConversationReadStateRepository>(ref.read(imSdkProvider));
    });

ConversationReadStateRepository::ConversationReadStateRepository(im::ImSdk& sdk)
    : m_sdk(sdk)
{}

QCoro::Task<void> ConversationReadStateRepository::markRead(ChatTarget target)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const auto result = co_await awaitImResult(
        m_sdk.conversationManager().clearUnreadCount(target.conversationId(), now, 0));
    if (!result.ok()) {
        AppLogger::w(QStringLiteral("Clean conversation unread count failed: %1 %2")
                         .arg(QString::number(result.code), result.desc));
        throw ConversationReadStateException(result.code, result.desc);
    }
}
