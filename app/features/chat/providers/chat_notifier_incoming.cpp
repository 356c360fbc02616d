/*
 * Takes in what reaches one chat from outside and tells the service what the user has read. An
 * incoming message is tested in a fixed order: first for the sync events it may carry, then for
 * visibility, then for where the user is in the list. It ends in the message list, in the
 * held-back tail, or only as a change to the pin or the peer's language. Returning to the bottom
 * moves the tail into the list. Receipts and recalls change records in place of adding any, and
 * are also kept for a page that is still loading.
 */
#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/models/chat_message_exception.h"
#include "features/chat/models/group_todo_sync_message.h"
#include "features/chat/models/peer_translation_preference_sync_message.h"
#include "features/chat/providers/chat_message_translator.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat/providers/chat_read_followers.h"
#include "features/chat/providers/group_todo_notifier.h"
#include "features/chat/utils/chat_message_list.h"
#include "features/chat/utils/chat_read_receipts.h"
#include "features/contacts/utils/friend_request_signal.h"

#include <QPointer>

void ChatNotifier::handleIncomingMessage(const im::MessageRecord& message)
{
    if (m_disposed || isFriendRequestCreatedMessage(message) ||
        !ChatMessageRepository::messageBelongsToChat(message, m_target)) {
        return;
    }
    // The coroutine has its own copy of the message, so the caller's reference may end while the
    // processing still waits.
    startDetached(processIncomingMessage(message),
                  QStringLiteral("Process incoming chat message failed"));
}

QCoro::Task<void> ChatNotifier::processIncomingMessage(im::MessageRecord message)
{
    if (m_disposed) {
        co_return;
    }
    // The sync parsers run before the visibility check, so an event that has no row of its own in
    // the chat still takes effect.
    if (const std::optional<GroupTodoSyncMessage> todo = parseGroupTodoSyncMessage(message)) {
        // The event row shows in the chat. The to-do holder hears the event on its own too;
        // applying it twice leaves the same list.
        if (m_target.kind == ChatKind::workGroup) {
            ref().container().read(groupTodoProvider(conversationId())).applySyncMessage(*todo);
        }
        // The event row joins the list at once even while the user reads older messages; it does
        // not pass through the held-back tail.
        noteArrived({message});
        publish({.status = ChatStatus::ready,
                 .messages = m_messageIndex.mergeOne(message, state().messages),
                 .clearError = true});
        if (isActiveChat()) {
            startDetached(markConversationRead(), QStringLiteral("Mark conversation read failed"));
        }
        co_return;
    }
    if (const std::optional<GroupMessagePinSyncMessage> pin =
            parseGroupMessagePinSyncMessage(message)) {
        // A live sync serves as its own page of one record and is ordered by its message's
        // timestamp. It adds no row to the list.
        applyPinSync(*pin, {message}, message.timestamp);
        co_return;
    }
    if (const std::optional<PeerTranslationPreferenceSyncMessage> peer =
            parsePeerTranslationPreferenceSyncMessage(message)) {
        // The user's own sync message is passed over here, as it would otherwise put the user's
        // language in the place of the peer's.
        if (m_target.kind == ChatKind::c2c && !message.isSelf) {
            publish({.peerTargetLanguage = peer->targetLanguage});
        }
        co_return;
    }
    if (!isVisibleChatMessage(message)) {
        co_return;
    }
    const bool active = isActiveChat();
    // Only an active chat scrolled away from the bottom holds messages back. With nobody reading
    // the chat there is no position to keep, so an inactive one merges at once whatever
    // m_scrollNearBottom says.
    if (!active || m_scrollNearBottom) {
        noteArrived({message});
        const std::optional<QString> key = chatMessageKey(message);
        // Asked before the merge, since afterwards the key would be found in any case. A message
        // without a key does not count as new and gets no automatic translation.
        const bool isNew = key && !m_messageIndex.contains(state().messages, *key);
        publish({.status = ChatStatus::ready,
                 .messages = m_messageIndex.mergeOne(message, state().messages),
                 .clearError = true});
        schedulePersist();
        if (active) {
            startDetached(markConversationRead(), QStringLiteral("Mark conversation read failed"));
            sendReadReceiptIfAsked(message);
            if (isNew) {
                // Only this message is new to the list, so it is the only one to translate.
                const QList<im::MessageRecord> added{message};
                co_await m_translator->autoTranslateNewMessages({}, added);
            }
        }
        co_return;
    }
    publish(
        {.status = ChatStatus::ready,
         .deferredTailMessages = m_deferredIndex.mergeOne(message, state().deferredTailMessages),
         .clearError = true});
    // The chat is open, so the held-back message is marked read now and not when it joins the
    // list.
    startDetached(markConversationRead(), QStringLiteral("Mark conversation read failed"));
    sendReadReceiptIfAsked(message);
}

void ChatNotifier::sendReadReceiptIfAsked(const im::MessageRecord& message)
{
    if (!message.isSelf && message.needReadReceipt) {
        startDetached(m_repository->sendReadReceipts({message}),
                      QStringLiteral("Send read receipts failed"));
    }
}

void ChatNotifier::setScrollNearBottom(bool nearBottom)
{
    // Only a change of position counts: repeated reports of the same position do nothing, and the
    // flush runs on the way back to the bottom.
    if (nearBottom == m_scrollNearBottom) {
        return;
    }
    m_scrollNearBottom = nearBottom;
    if (nearBottom) {
        flushDeferredMessages();
    }
}

void ChatNotifier::flushDeferredMessages()
{
    if (state().deferredTailMessages.isEmpty()) {
        return;
    }
    noteArrived(state().deferredTailMessages);
    // Collected before the merge, so the translator can tell the new rows from the old. With a and
    // b in the list and c in the tail, `seen` is {a, b} while the list passed on below is a, b, c,
    // which leaves c.
    const QSet<QString> seen = collectMessageKeys(state().messages);
    publish({.messages = mergeChatMessages(state().deferredTailMessages, state().messages),
             .clearDeferredTailMessages = true});
    if (isActiveChat()) {
        startDetached(m_translator->autoTranslateNewMessages(seen, state().messages),
                      QStringLiteral("Automatic translation failed"));
    }
}

QCoro::Task<void> ChatNotifier::markConversationRead()
{
    if (m_disposed) {
        co_return;
    }
    ProviderContainer& container = ref().container();
    const QString conversation = conversationId();
    // The followers hear of the read before the service is asked, so they neither wait for its
    // answer nor depend on its success.
    for (const ChatReadFollowers::Follower& follower :
         container.read(chatReadFollowersProvider).followers()) {
        follower(conversation);
    }
    // After this wait only local variables are used, so the holder may be disposed meanwhile
    // without a further check.
    const bool done = co_await m_repository->markAsRead(m_target);
    if (!done) {
        AppLogger::w(QStringLiteral("Mark conversation read failed: ") + conversation);
    }
}

bool ChatNotifier::receiptBelongsToChat(const im::ReadReceipt& receipt) const
{
    // A c2c receipt is matched by the peer's user id, a group receipt by the group's id; the other
    // field is not looked at.
    return m_target.kind == ChatKind::c2c ? receipt.userID == m_target.id
                                          : receipt.groupID == m_target.id;
}

void ChatNotifier::handleMessageReadReceipts(const QList<im::ReadReceipt>& receipts)
{
    if (m_disposed || receipts.isEmpty()) {
        return;
    }
    // Kept before it is known whether they belong to this chat, and still applied below to the
    // messages already loaded.
    if (pageLoading()) {
        m_receiptsDuringLoad += receipts;
    }
    const auto belongs = [this](const im::ReadReceipt& receipt) {
        return receiptBelongsToChat(receipt);
    };
    std::optional<QList<im::MessageRecord>> updated = applyMessageReadReceipts(
        belongs, m_target.kind == ChatKind::c2c, state().messages, receipts);
    if (updated) {
        publish({.messages = std::move(*updated)});
    }
}

void ChatNotifier::handleMessageRevoked(const QString& id)
{
    if (m_disposed) {
        return;
    }
    const QString key = id.trimmed();
    if (key.isEmpty()) {
        return;
    }
    // The key is kept even when no loaded message has it: the page on its way may bring that
    // message, and applyMessageRevoked does nothing for an unknown key.
    if (pageLoading()) {
        m_recalledDuringLoad.insert(key);
    }
    applyMessageRevoked(key);
}

// The message stays as it is until the service has accepted the recall. A failure goes to the
// caller as an exception and leaves the list unchanged.
QCoro::Task<void> ChatNotifier::revokeMessage(QString key)
{
    QPointer self(this);
    const qsizetype index = indexOfMessageKey(state().messages, key);
    if (index < 0) {
        throw ChatMessageException(-1, QStringLiteral("revoke target message not found"));
    }
    // A copy, because the list may change during the wait and the index would then point to
    // another message.
    const im::MessageRecord message = state().messages.at(index);
    co_await m_repository->revokeMessage(message);
    // `self` comes first: once the holder is deleted, m_disposed can no longer be read.
    if (!self || m_disposed) {
        co_return;
    }
    applyMessageRevoked(chatMessageKey(message).value_or(key));
}

void ChatNotifier::applyMessageRevoked(const QString& key)
{
    bool matched = false;
    // The list is taken by value, so the marking happens in a copy and the state changes only
    // through publish. `matched` is shared by both calls: a hit in either list is enough to
    // publish.
    const auto mark = [&key, &matched](QList<im::MessageRecord> list) {
        for (im::MessageRecord& message : list) {
            if (chatMessageKey(message) == key) {
                message.status = im::MessageStatus::Recalled;
                matched = true;
            }
        }
        return list;
    };
    QList<im::MessageRecord> messages = mark(state().messages);
    QList<im::MessageRecord> deferred = mark(state().deferredTailMessages);
    if (!matched) {
        return;
    }
    // Recalling the pinned message takes its pin down in the same publish, so the state does not
    // show a pin to a recalled message in between.
    const bool pinRecalled = state().pinnedMessage && state().pinnedMessage->messageId == key;
    publish({.messages = std::move(messages),
             .deferredTailMessages = std::move(deferred),
             .clearPinnedMessage = pinRecalled});
    schedulePersist();
}
