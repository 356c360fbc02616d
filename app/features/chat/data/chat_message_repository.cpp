/*
 * Turns chat requests into SDK calls, awaits them through awaitImResult and checks the result. A
 * failed result is logged, then takes one of two routes: loading history, downloading merged
 * messages and recalling throw ChatMessageException with the SDK's code and text, while lookups,
 * read marks, receipts and local deletion end without an exception for it. The sorting helpers
 * serve the history walks, which page backwards by handing loadHistory the oldest record of the
 * last batch.
 */
#include "features/chat/data/chat_message_repository.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/chat/models/chat_message_exception.h"
#include "features/im/data/await_im_result.h"
#include "features/im/data/im_sdk_providers.h"
#include "im/im_sdk.h"

#include <algorithm>

namespace {

QString failureText(const QString& prefix, int code, const QString& desc)
{
    return prefix + QString::number(code) + u' ' + desc;
}

} // namespace

const Provider<ChatMessageRepository>
    chatMessageRepositoryProvider(QStringLiteral("chatMessageRepository"), [](Ref& ref) {
        // The repository keeps references to both managers, not copies, so they must outlive it.
        im::ImSdk& sdk = ref.read(imSdkProvider);
        return std::make_unique<ChatMessageRepository>(sdk.messageManager(),
                                                       sdk.conversationManager());
    });

ChatMessageRepository::ChatMessageRepository(im::MessageManager& messages,
                                             im::ConversationManager& conversations)
    : ChatMessageRepository(messages, conversations, WalkLimits{})
{}

ChatMessageRepository::ChatMessageRepository(im::MessageManager& messages,
                                             im::ConversationManager& conversations,
                                             WalkLimits limits)
    : m_messages(messages)
    , m_conversations(conversations)
    , m_limits(limits)
{}

QCoro::Task<QList<im::MessageRecord>>
ChatMessageRepository::loadHistory(int count, ChatTarget target,
                                   std::optional<im::MessageRecord> lastMessage,
                                   QList<im::ElemType> elemTypes)
{
    im::HistoryQuery query;
    query.type = target.kind == ChatKind::workGroup ? im::ConversationType::Group
                                                    : im::ConversationType::C2c;
    query.peerOrGroupId = target.id;
    query.count = count;
    query.anchor = std::move(lastMessage);
    query.elemTypes = std::move(elemTypes);
    const auto result = co_await awaitImResult(m_messages.loadHistory(query));
    if (!result.ok()) {
        AppLogger::w(
            failureText(QStringLiteral("Load chat history failed: "), result.code, result.desc));
        // The history walks take an empty page as the end of the history. Returning an empty list
        // here would make a failed load look like a finished walk.
        throw ChatMessageException(result.code, result.desc);
    }
    co_return result.data.value_or(QList<im::MessageRecord>{});
}

QCoro::Task<QList<im::MessageRecord>> ChatMessageRepository::findMessages(QStringList messageIds)
{
    // With no ids to look up, the answer is known without calling the SDK.
    if (messageIds.isEmpty()) {
        co_return QList<im::MessageRecord>{};
    }
    const auto result = co_await awaitImResult(m_messages.findMessagesByIds(messageIds));
    if (!result.ok()) {
        AppLogger::w(
            failureText(QStringLiteral("Find messages failed: "), result.code, result.desc));
        // Callers cannot tell a failed lookup from one that found nothing; only the log shows the
        // difference.
        co_return QList<im::MessageRecord>{};
    }
    co_return result.data.value_or(QList<im::MessageRecord>{});
}

QCoro::Task<QList<im::MessageRecord>>
ChatMessageRepository::downloadMergedMessages(im::MessageRecord merged)
{
    const auto result = co_await awaitImResult(m_messages.downloadMergedMessages(merged));
    if (!result.ok()) {
        AppLogger::w(failureText(QStringLiteral("Download merger message failed: "), result.code,
                                 result.desc));
        throw ChatMessageException(result.code, result.desc);
    }
    co_return result.data.value_or(QList<im::MessageRecord>{});
}

QCoro::Task<void> ChatMessageRepository::revokeMessage(im::MessageRecord message)
{
    const auto result = co_await awaitImResult(m_messages.recallMessage(message));
    if (!result.ok()) {
        AppLogger::w(
            failureText(QStringLiteral("Revoke message failed: "), result.code, result.desc));
        throw ChatMessageException(result.code, result.desc);
    }
}

QCoro::Task<bool> ChatMessageRepository::markAsRead(ChatTarget target)
{
    const auto result =
        co_await awaitImResult(m_conversations.clearUnreadCount(target.conversationId(), 0, 0));
    if (!result.ok()) {
        AppLogger::w(
            failureText(QStringLiteral("Mark chat read failed: "), result.code, result.desc));
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> ChatMessageRepository::sendReadReceipts(QList<im::MessageRecord> messages)
{
    // Own messages are left out even when they are marked as needing a receipt. If all are
    // filtered out, the SDK is not called.
    QList<im::MessageRecord> asking;
    for (const auto& message : messages) {
        if (message.needReadReceipt && !message.isSelf) {
            asking.append(message);
        }
    }
    if (asking.isEmpty()) {
        co_return;
    }
    const auto result = co_await awaitImResult(m_messages.sendReadReceipts(asking));
    if (!result.ok()) {
        AppLogger::w(failureText(QStringLiteral("Send message read receipts failed: "), result.code,
                                 result.desc));
    }
}

QCoro::Task<void> ChatMessageRepository::deleteLocalMessage(im::MessageRecord message,
                                                            ChatTarget target)
{
    // The try covers exceptions thrown while calling or awaiting, which the result check below
    // cannot see. Both kinds of failure end in a log entry.
    try {
        // A record that names neither a user nor a group gets its chat from the target. One that
        // already carries either id keeps it, even if the target differs. The record was passed by
        // value, so the caller's own stays unchanged.
        if (message.userID.isEmpty() && message.groupID.isEmpty()) {
            if (target.kind == ChatKind::workGroup) {
                message.groupID = target.id;
            } else {
                message.userID = target.id;
            }
        }
        const auto result = co_await awaitImResult(m_messages.deleteLocalMessage(message));
        if (!result.ok()) {
            AppLogger::w(failureText(QStringLiteral("Delete local message failed: "), result.code,
                                     result.desc));
        }
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Delete local message error"), error, LogStackTrace::current());
    }
}

bool ChatMessageRepository::messageBelongsToChat(const im::MessageRecord& message,
                                                 const ChatTarget& target)
{
    // Only the id field that fits the target's kind is compared: for a work group, the record's
    // userID plays no part.
    return target.kind == ChatKind::workGroup ? message.groupID == target.id
                                              : message.userID == target.id;
}

void ChatMessageRepository::addAdvancedListener(im::MessageListener* listener)
{
    m_messages.addMessageListener(listener);
}

void ChatMessageRepository::removeAdvancedListener(im::MessageListener* listener)
{
    m_messages.removeMessageListener(listener);
}

void ChatMessageRepository::sortOldestFirst(QList<im::MessageRecord>& batch)
{
    // Time stamps count whole seconds, so messages can tie and the sequence decides: (100, 8),
    // (100, 7), (99, 9) becomes (99, 9), (100, 7), (100, 8). The walks use the first record as the
    // anchor of their next page, so a wrong first record could make them skip or repeat messages.
    std::stable_sort(batch.begin(), batch.end(), [](const auto& a, const auto& b) {
        return a.timestamp != b.timestamp ? a.timestamp < b.timestamp
                                          : a.seqNumber() < b.seqNumber();
    });
}

void ChatMessageRepository::sortNewestFirst(QList<im::MessageRecord>& messages)
{
    // Ties are left in the order given, without a look at the sequence. The walks collect their
    // hits from the newest end of each sorted batch, so hits with sequences 8 and 7 in the same
    // second stay 8, 7. This relies on the sort being stable.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const auto& a, const auto& b) { return a.timestamp > b.timestamp; });
}
