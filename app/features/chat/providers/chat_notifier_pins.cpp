#include "core/logger/app_logger.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat/utils/chat_message_list.h"
#include "features/chat/utils/chat_pin_sync.h"
#include "features/chat/utils/conversation_sync_match.h"
#include "features/chat/utils/pinned_message_text.h"

#include <QDateTime>
#include <QPointer>

#include <exception>

void ChatNotifier::publishPin(const std::optional<PinnedMessage>& pin,
                              std::optional<qint64> syncTime, std::optional<QString> errorKey)
{
    m_pinSyncTime = syncTime;
    ChatStateChange change{.errorKey = std::move(errorKey)};
    if (pin) {
        change.pinnedMessage = *pin;
    } else {
        change.clearPinnedMessage = true;
    }
    publish(std::move(change));
}

QCoro::Task<void> ChatNotifier::pinMessage(QString messageId, QString senderName, QString content)
{
    QPointer self(this);
    messageId = messageId.trimmed();
    senderName = senderName.trimmed();
    content = content.trimmed();
    if (messageId.isEmpty() || senderName.isEmpty() || content.isEmpty()) {
        co_return;
    }
    const std::optional<PinnedMessage> previous = state().pinnedMessage;
    const std::optional<qint64> previousSyncTime = m_pinSyncTime;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    publishPin(PinnedMessage{messageId, senderName, content, now}, now);
    GroupMessagePinSyncMessage sync;
    sync.action = GroupMessagePinAction::pinned;
    sync.conversationId = conversationId();
    sync.messageId = messageId;
    sync.senderName = senderName;
    sync.content = content;
    try {
        co_await m_repository->sendMessagePinSync(sync, m_target);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Broadcast pinned message failed"), error);
        if (self && !m_disposed) {
            publishPin(previous, previousSyncTime, QStringLiteral("errorRequestFailed"));
        }
        throw;
    }
}

QCoro::Task<void> ChatNotifier::unpinMessage()
{
    QPointer self(this);
    const std::optional<PinnedMessage> previous = state().pinnedMessage;
    if (!previous) {
        co_return;
    }
    const std::optional<qint64> previousSyncTime = m_pinSyncTime;
    publishPin(std::nullopt, QDateTime::currentSecsSinceEpoch());
    GroupMessagePinSyncMessage sync;
    sync.action = GroupMessagePinAction::unpinned;
    sync.conversationId = conversationId();
    sync.messageId = previous->messageId;
    try {
        co_await m_repository->sendMessagePinSync(sync, m_target);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Broadcast unpinned message failed"), error);
        if (self && !m_disposed) {
            publishPin(previous, previousSyncTime, QStringLiteral("errorRequestFailed"));
        }
        throw;
    }
}

bool ChatNotifier::syncConversationMatches(const QString& syncConversationId) const
{
    return conversationSyncMatches(userId(), conversationId(), syncConversationId);
}

void ChatNotifier::applyPinSync(const GroupMessagePinSyncMessage& sync,
                                const QList<im::MessageRecord>& page, qint64 time)
{
    if (!syncConversationMatches(sync.conversationId)) {
        return;
    }
    const PinSyncOutcome outcome =
        applyPinSyncAt(m_pinSyncTime, sync, time, page, state().messages);
    if (outcome.applied) {
        publishPin(outcome.pin, time);
    }
}

void ChatNotifier::hydratePinnedMessageFromHistory(const QList<im::MessageRecord>& page)
{
    if (page.isEmpty()) {
        return;
    }
    const std::optional<TimedPinSync> chosen =
        newestPinSyncInPage(page, m_pinSyncTime.value_or(0),
                            [this](const QString& id) { return syncConversationMatches(id); });
    if (chosen) {
        applyPinSync(chosen->sync, page, chosen->time);
    }
}

void ChatNotifier::refreshPinnedSenderIfNeeded()
{
    const std::optional<PinnedMessage>& pin = state().pinnedMessage;
    if (!pin || !isPlaceholderPinnedSenderName(pin->senderName)) {
        return;
    }
    const qsizetype index = indexOfMessageKey(state().messages, pin->messageId);
    if (index < 0) {
        return;
    }
    const QString name = resolvePinnedMessageSenderName(state().messages.at(index));
    if (name.isEmpty() || name == pin->senderName) {
        return;
    }
    PinnedMessage renamed = *pin;
    renamed.senderName = name;
    publish({.pinnedMessage = renamed});
}
