/*
 * Settles which message is pinned when the user's own pins, those of others and the loaded history
 * compete. The user's pin or unpin is shown first, then broadcast, and then confirmed, overruled
 * or put back depending on the answer and on what was applied during the wait. Syncs of others,
 * live or found in a page, meet in applyPinSync, which drops those for another conversation. A
 * renamed sender is published apart from this, since it is no new sync.
 */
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
    // The time is replaced outright, so a caller without a new one must hand back m_pinSyncTime.
    // Passing nothing would forget the newest sync and let older ones apply again.
    m_pinSyncTime = syncTime;
    ChatStateChange change{.errorKey = std::move(errorKey)};
    // An unset field in a change leaves the state as it is, so taking the pin away needs the clear
    // flag.
    if (pin) {
        change.pinnedMessage = *pin;
    } else {
        change.clearPinnedMessage = true;
    }
    publish(std::move(change));
}

// The user's own pin shows at once and takes its place among the others' by the service's time
// once the service answers: a sync of someone else applied meanwhile and newer than it wins,
// and a failed broadcast puts back the earlier pin only when no sync came in meanwhile.
QCoro::Task<void> ChatNotifier::pinMessage(QString messageId, QString senderName, QString content)
{
    QPointer self(this);
    messageId = messageId.trimmed();
    senderName = senderName.trimmed();
    content = content.trimmed();
    if (messageId.isEmpty() || senderName.isEmpty() || content.isEmpty()) {
        co_return;
    }
    // Both are taken before the new pin is shown: `previous` is what a failure puts back, and
    // `appliedBefore` tells whether another sync was applied during the wait.
    const std::optional<PinnedMessage> previous = state().pinnedMessage;
    const quint64 appliedBefore = m_pinSyncsApplied;
    // The device's clock only dates the pin on show. The sync time stays as it was, so a clock
    // that runs ahead cannot shut out the syncs of others.
    publishPin(PinnedMessage{messageId, senderName, content, QDateTime::currentSecsSinceEpoch()},
               m_pinSyncTime);
    GroupMessagePinSyncMessage sync;
    sync.action = GroupMessagePinAction::pinned;
    sync.conversationId = conversationId();
    sync.messageId = messageId;
    sync.senderName = senderName;
    sync.content = content;
    qint64 serverTime = 0;
    try {
        serverTime = co_await m_repository->sendMessagePinSync(sync, m_target);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Broadcast pinned message failed"), error);
        if (self && !m_disposed) {
            restorePinAfterFailure(previous, appliedBefore);
        }
        // The caller hears of the failure too, even when the holder is gone and there was no state
        // to correct.
        throw;
    }
    if (self && !m_disposed && ownPinSyncCounts(serverTime, appliedBefore)) {
        publishPin(PinnedMessage{messageId, senderName, content, serverTime}, serverTime);
    }
}

QCoro::Task<void> ChatNotifier::unpinMessage()
{
    QPointer self(this);
    const std::optional<PinnedMessage> previous = state().pinnedMessage;
    if (!previous) {
        co_return;
    }
    const quint64 appliedBefore = m_pinSyncsApplied;
    publishPin(std::nullopt, m_pinSyncTime);
    GroupMessagePinSyncMessage sync;
    sync.action = GroupMessagePinAction::unpinned;
    sync.conversationId = conversationId();
    // Taken from `previous`, because the state's pin is already cleared here.
    sync.messageId = previous->messageId;
    qint64 serverTime = 0;
    try {
        serverTime = co_await m_repository->sendMessagePinSync(sync, m_target);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Broadcast unpinned message failed"), error);
        if (self && !m_disposed) {
            restorePinAfterFailure(previous, appliedBefore);
        }
        throw;
    }
    if (self && !m_disposed && ownPinSyncCounts(serverTime, appliedBefore)) {
        publishPin(std::nullopt, serverTime);
    }
}

bool ChatNotifier::ownPinSyncCounts(qint64 serverTime, quint64 appliedBefore) const
{
    // Without another sync in between, the user's own counts whatever its time. Otherwise the
    // later one wins: an answer at 105 counts against a sync applied at 103 and yields to one at
    // 107. On equal times the user's own counts.
    return m_pinSyncsApplied == appliedBefore || serverTime >= m_pinSyncTime.value_or(0);
}

void ChatNotifier::restorePinAfterFailure(const std::optional<PinnedMessage>& previous,
                                          quint64 appliedBefore)
{
    if (m_pinSyncsApplied == appliedBefore) {
        publishPin(previous, m_pinSyncTime, QStringLiteral("errorRequestFailed"));
    } else {
        // The pin now shown came from someone else during the wait, so it stays and only the error
        // is published.
        publish({.errorKey = QStringLiteral("errorRequestFailed")});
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
    // Only a sync that took effect is counted. Counting a stale one would keep
    // restorePinAfterFailure from putting the earlier pin back.
    if (outcome.applied) {
        ++m_pinSyncsApplied;
        publishPin(outcome.pin, time);
    }
}

void ChatNotifier::hydratePinnedMessageFromHistory(const QList<im::MessageRecord>& page)
{
    if (page.isEmpty()) {
        return;
    }
    // Only one sync of the page is applied, not each in turn. Before a first sync the time counts
    // as 0.
    const std::optional<TimedPinSync> chosen =
        newestPinSyncInPage(page, m_pinSyncTime.value_or(0),
                            [this](const QString& id) { return syncConversationMatches(id); });
    if (chosen) {
        applyPinSync(chosen->sync, page, chosen->time);
    }
}

// Replaces a placeholder sender name once the pinned message itself is among the loaded ones.
// Until then, or while the message gives no better name, the pin stays as it is and nothing is
// published.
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
    // A copy, since `pin` refers into the state that publish replaces. The sync time is not
    // touched, so the order among syncs stays the same.
    PinnedMessage renamed = *pin;
    renamed.senderName = name;
    publish({.pinnedMessage = renamed});
}
