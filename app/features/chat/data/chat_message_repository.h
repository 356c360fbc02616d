#pragma once

#include "core/state/provider.h"
#include "features/chat/models/chat_contact_card_payload.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/models/chat_message_search_page.h"
#include "features/chat/models/group_message_pin_sync_message.h"
#include "features/chat/models/peer_translation_preference_sync_message.h"
#include "features/conversation/models/chat_target.h"
#include "im/message_record.h"
#include "im/send_options.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace im {
class ConversationManager;
class ImSdk;
class MessageListener;
class MessageManager;
} // namespace im

// The one gateway between the chat engine and the IM SDK's message and conversation managers:
// history pages, lookups, read state, recalls, deletions of local copies, and the searches and
// scans of history search. Every failure it raises is a ChatMessageException. It keeps nothing
// but the two manager references and never checks the connection: calls made before login get
// the SDK's own failure codes.
class ChatMessageRepository final {
public:
    using MessagePredicate = std::function<bool(const im::MessageRecord&)>;
    using LocalCreatedHandler = std::function<void(const im::MessageRecord&)>;

    static constexpr int kFilteredHits = 20;

    // How the history walks read: the batch of the filtered walk and the scan, the batch of the
    // days, and how many batches a walk reads at most before it gives up or hands back a cursor.
    struct WalkLimits {
        int scanBatch = 50;
        int daysBatch = 100;
        int maxBatches = 100;
    };

    ChatMessageRepository(im::MessageManager& messages, im::ConversationManager& conversations);
    ChatMessageRepository(im::MessageManager& messages, im::ConversationManager& conversations,
                          WalkLimits limits);

    // The page before `lastMessage` (the newest page without it), oldest first as the SDK
    // delivers it.
    QCoro::Task<QList<im::MessageRecord>>
    loadHistory(int count, ChatTarget target,
                std::optional<im::MessageRecord> lastMessage = std::nullopt,
                QList<im::ElemType> elemTypes = {});
    // Empty on any failure.
    QCoro::Task<QList<im::MessageRecord>> findMessages(QStringList messageIds);
    QCoro::Task<QList<im::MessageRecord>> downloadMergedMessages(im::MessageRecord merged);

    // Mentions count in work groups only. A reply in the cloud data quotes its message when that
    // is known; `onLocalCreated` sees the record before it is sent.
    QCoro::Task<im::MessageRecord>
    sendTextMessage(ChatTarget target, QString text, QStringList atUserIds = {},
                    std::optional<QString> cloudCustomData = std::nullopt,
                    std::optional<im::MessageRecord> quotedMessage = std::nullopt,
                    LocalCreatedHandler onLocalCreated = {});

    // Custom messages described "[File] <name>" and "[Contact Card] <nickname>" in every
    // language; the description is also the push text.
    QCoro::Task<im::MessageRecord> sendFileMessage(ChatFileMessagePayload payload,
                                                   ChatTarget target);
    QCoro::Task<im::MessageRecord> sendContactCardMessage(ChatContactCardPayload payload,
                                                          ChatTarget target);
    // A copy of `message` without cloud data or push payload.
    QCoro::Task<im::MessageRecord> forwardMessage(im::MessageRecord message, ChatTarget target);
    // The cloud data names where each message came from; the push text is `compatibleText`.
    QCoro::Task<im::MessageRecord>
    sendMergedForwardMessage(QStringList abstracts, QString compatibleText,
                             QList<im::MessageRecord> messages,
                             std::optional<QString> sourceConversationId,
                             std::optional<QString> ownUserId, ChatTarget target, QString title);
    // Answers the service's time of the sync (seconds), which orders it among the others.
    QCoro::Task<qint64> sendMessagePinSync(GroupMessagePinSyncMessage sync, ChatTarget target);
    // One-to-one chats only (a group target sends nothing): to the partner while online, out of
    // the unread count and the conversation's last message.
    QCoro::Task<void> sendPeerTranslationPreferenceSync(PeerTranslationPreferenceSyncMessage sync,
                                                        ChatTarget target);

    QCoro::Task<void> revokeMessage(im::MessageRecord message);
    // True when the SDK cleared the conversation's unread count; never fails.
    QCoro::Task<bool> markAsRead(ChatTarget target);
    // Only for others' messages that ask for a receipt; never fails.
    QCoro::Task<void> sendReadReceipts(QList<im::MessageRecord> messages);
    // Never fails.
    QCoro::Task<void> deleteLocalMessage(im::MessageRecord message, ChatTarget target);
    static bool messageBelongsToChat(const im::MessageRecord& message, const ChatTarget& target);

    void addAdvancedListener(im::MessageListener* listener);
    void removeAdvancedListener(im::MessageListener* listener);

    // Up to 20 matches before `lastMessage`, newest first. While `hasMore`, `scanCursor` is
    // where the walk goes on: after the 20th match, or where it stopped after its most batches
    // (possibly with no match yet). With `elemTypes`, the walk reads only messages of those
    // element types, which must include every type `predicate` can accept.
    QCoro::Task<ChatMessageSearchPage>
    loadFilteredHistory(MessagePredicate predicate, ChatTarget target,
                        std::optional<im::MessageRecord> lastMessage = std::nullopt,
                        QList<im::ElemType> elemTypes = {});
    // The SDK's keyword search, on the service: this device's store never knows what it missed.
    QCoro::Task<ChatMessageSearchPage>
    searchMessages(QStringList keywords, QList<int> elemTypes, int pageIndex, ChatTarget target,
                   std::optional<QString> searchCursor = std::nullopt,
                   std::optional<qint64> searchTimePeriod = std::nullopt,
                   std::optional<qint64> searchTimePosition = std::nullopt);
    // A scan of the history for a keyword, 20 hits at most, continued from `scanCursor`.
    QCoro::Task<ChatMessageSearchPage>
    searchTextInLocalHistory(QString keyword, ChatTarget target,
                             std::optional<im::MessageRecord> scanCursor = std::nullopt);
    // The local days in [start, end) that have messages.
    QCoro::Task<QSet<QDate>> loadDaysWithMessages(QDateTime start, QDateTime end,
                                                  ChatTarget target);

    // Orders a batch oldest first by time stamp (then sequence), so its first is the oldest.
    static void sortOldestFirst(QList<im::MessageRecord>& batch);
    static void sortNewestFirst(QList<im::MessageRecord>& messages);

private:
    QCoro::Task<im::MessageRecord> sendCreated(im::MessageRecord message, im::SendOptions options,
                                               QString warningPrefix);
    QCoro::Task<im::MessageRecord> sendCustom(QString data, QString description, QString label,
                                              ChatTarget target);

    im::MessageManager& m_messages;
    im::ConversationManager& m_conversations;
    WalkLimits m_limits;
};

extern const Provider<ChatMessageRepository> chatMessageRepositoryProvider;
