#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/chat/models/chat_contact_card_payload.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/models/chat_state.h"
#include "features/chat/models/chat_uploads_state.h"
#include "features/chat/models/group_message_pin_sync_message.h"
#include "features/chat/providers/chat_translation_host.h"
#include "features/chat/utils/chat_message_key_index.h"
#include "features/conversation/models/chat_target.h"
#include "im/message_record.h"
#include "im/user_records.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class ChatMessageCache;
class ChatMessageListener;
class ChatUploadsNotifier;
class ChatMessageTranslator;
class ChatMessageRepository;
class FileUploadRepository;
class QQuickItem;

// The holder of one chat (`chatProvider`, keyed by its target): its messages page by page, the
// sends in flight and their failures, the uploads, the pin, receipts and recalls, the messages
// held back while the user reads older ones, and the chat's translation settings. Every
// operation shows the user's action at once and corrects the state when the service answers;
// every coroutine stops without touching the state once the holder is disposed.
//
// The implementation is split by concern: lifecycle and history (chat_notifier.cpp), sending
// (chat_notifier_send.cpp), incoming messages, receipts and recalls
// (chat_notifier_incoming.cpp), pins (chat_notifier_pins.cpp) and translation settings
// (chat_notifier_translation_settings.cpp). Message translation is its ChatMessageTranslator's,
// which reaches the holder as its ChatTranslationHost.
class ChatNotifier final : public Notifier<ChatState>, public ChatTranslationHost {
    Q_OBJECT
    Q_PROPERTY(ChatState state READ state NOTIFY changed)

public:
    static constexpr int kPageSize = 20;
    static constexpr int kJumpMaxLoads = 30;
    static constexpr int kPersistDelayMs = 500;
    static constexpr qint64 kMaxFileBytes = 20971520;

    explicit ChatNotifier(ChatTarget target);
    ~ChatNotifier() override;

    const ChatTarget& target() const { return m_target; }
    QString conversationId() const override { return m_target.conversationId(); }
    // False once the holder is being disposed: a collaborator's asynchronous step stops then.
    bool isMounted() const override { return !m_disposed; }
    // Replaces the translation of one message and publishes.
    void updateTranslation(const QString& key, const MessageTranslation& translation) override;
    const ChatState& chatState() const override { return state(); }
    bool isGroupChat() const override;
    bool isActiveChat() const override;
    QCoro::Task<void> waitForStartUp() override;

    // Translates the loaded message with that key on demand.
    QCoro::Task<void> translateMessage(QString key);

    // History.
    QCoro::Task<void> loadInitial();
    QCoro::Task<void> loadMore();
    // Highlights the message, loading older pages when needed (at most 30 of them). Jumping to
    // the message that is highlighted already publishes the highlight anew, so the page brings
    // it into view again even when its earlier attempt gave up.
    QCoro::Task<bool> jumpToMessage(QString key);
    Q_INVOKABLE void clearHighlightMessage();

    // Sending. `notShown` hears a send that failed before its message joined the list (a quote
    // that could not be made, say): nothing of the text is left in the chat, so its caller keeps
    // it.
    QCoro::Task<void> sendText(QString text, QStringList atUserIds = {},
                               std::optional<QString> cloudCustomData = std::nullopt,
                               std::optional<im::MessageRecord> quotedMessage = std::nullopt,
                               std::function<void()> notShown = {});
    // Sends the user's own failed text again; nothing for any other message.
    QCoro::Task<void> retrySendText(QString key);
    // Files go through the chat's uploads holder (chatUploadsProvider), which outlives this
    // holder: an upload runs to its end and a failed one stays until it is sent or removed.
    QCoro::Task<void> sendFile(QString localPath, QString fileName);
    QCoro::Task<void> retryPendingUpload(QString id);
    // The user lets a failed upload go.
    Q_INVOKABLE void removePendingUpload(const QString& id);
    QCoro::Task<void> sendFilePayload(ChatFileMessagePayload payload);
    QCoro::Task<void> sendContactCard(QString userId, QString nickname,
                                      std::optional<QString> avatarUrl = std::nullopt);
    // Messages another page already sent into this chat; merged after the initial load.
    QCoro::Task<void> appendSentMessages(QList<im::MessageRecord> messages);
    // Downloads the file and opens it through the received-file check, asking over `context`.
    // False when this download failed (the state's error key is then "chatFileDownloadFailed"),
    // so a caller tells apart a failure of its own from one an earlier call left in the state.
    QCoro::Task<bool> downloadFile(ChatFileMessagePayload payload, QQuickItem* context);

    // Incoming messages, receipts and recalls.
    Q_INVOKABLE void setScrollNearBottom(bool nearBottom);
    Q_INVOKABLE void flushDeferredMessages();
    QCoro::Task<void> markConversationRead();
    QCoro::Task<void> revokeMessage(QString key);

    // Pins.
    QCoro::Task<void> pinMessage(QString messageId, QString senderName, QString content);
    QCoro::Task<void> unpinMessage();

    // Translation settings of this chat.
    QCoro::Task<void> applyTranslationSettings(bool autoTranslate,
                                               bool comparisonTranslationExpanded,
                                               bool showOriginal, QString targetLanguageCode);

Q_SIGNALS:
    void initialRunFinished();

protected:
    ChatState build(Ref& ref) override;

private:
    void publish(ChatStateChange change);
    void publishHighlight(const QString& key);
    std::optional<QString> userId() const;
    FileUploadRepository& fileUploads() const;
    static void startDetached(QCoro::Task<void> task, QString failureLog);

    void startListening();
    void stopListening();
    // Remembers messages merged while the newest page loads, so that the page keeps them.
    void noteArrived(const QList<im::MessageRecord>& messages);
    void schedulePersist();
    void persistNow();
    QCoro::Task<void> initialize();
    QCoro::Task<void> restoreCachedMessages();
    QCoro::Task<void> ensureConversationAccess();

    void addOptimisticMessage(im::MessageRecord local, std::optional<im::MessageRecord>& kept);
    void markOutgoingFailed(const std::optional<im::MessageRecord>& local, std::optional<int> code);
    void mergeSentRecord(const im::MessageRecord& sent);
    void showUploads(const ChatUploadsState& uploads);
    void takeSentFile(const im::MessageRecord& sent);
    void showUploadFailure(const QString& key, bool sendFailure);

    void handleIncomingMessage(const im::MessageRecord& message);
    QCoro::Task<void> processIncomingMessage(im::MessageRecord message);
    void handleMessageReadReceipts(const QList<im::ReadReceipt>& receipts);
    bool receiptBelongsToChat(const im::ReadReceipt& receipt) const;
    void handleMessageRevoked(const QString& id);
    void applyMessageRevoked(const QString& key);
    // Whether a page is loading whose records may predate recalls and receipts heard meanwhile.
    bool pageLoading() const;
    // Lays the recalls and receipts heard while a page loaded over that page's records.
    QList<im::MessageRecord> withEventsDuringLoad(QList<im::MessageRecord> page) const;
    void clearEventsDuringLoad();
    void sendReadReceiptIfAsked(const im::MessageRecord& message);

    bool syncConversationMatches(const QString& syncConversationId) const;
    void applyPinSync(const GroupMessagePinSyncMessage& sync, const QList<im::MessageRecord>& page,
                      qint64 time);
    void hydratePinnedMessageFromHistory(const QList<im::MessageRecord>& page);
    void refreshPinnedSenderIfNeeded();
    void publishPin(const std::optional<PinnedMessage>& pin, std::optional<qint64> syncTime,
                    std::optional<QString> errorKey = std::nullopt);
    // Whether the user's own sync, answered at `serverTime`, still decides the pin.
    bool ownPinSyncCounts(qint64 serverTime, quint64 appliedBefore) const;
    void restorePinAfterFailure(const std::optional<PinnedMessage>& previous,
                                quint64 appliedBefore);

    QCoro::Task<void> loadTranslationPreferences();
    QCoro::Task<void> loadPeerTranslationPreference();

    const ChatTarget m_target;
    ChatMessageRepository* m_repository = nullptr;
    ChatMessageCache* m_cache = nullptr;
    std::unique_ptr<ChatMessageListener> m_listener;
    std::unique_ptr<ChatMessageTranslator> m_translator;
    bool m_isListening = false;
    bool m_initDone = false;
    bool m_disposed = false;
    bool m_scrollNearBottom = true;
    // The service's time of the newest pin sync applied (the user's own pin or unpin included,
    // once the service answered): older syncs, live or from history, change nothing.
    std::optional<qint64> m_pinSyncTime;
    // How many syncs of others (live or from history) were applied: the user's own pin or unpin
    // that answers later yields to one applied meanwhile.
    quint64 m_pinSyncsApplied = 0;
    // From creation until the first page is in, and again during every later first-page load.
    bool m_loadingInitial = true;
    QSet<QString> m_arrivedDuringLoad;
    // Each settings apply's number: a failed one puts its previous settings back only while no
    // later apply has been made.
    quint64 m_translationSettingsApplies = 0;
    // Recalls and receipts heard while a page loads: the page may have been read before them.
    QSet<QString> m_recalledDuringLoad;
    QList<im::ReadReceipt> m_receiptsDuringLoad;
    QPointer<ChatUploadsNotifier> m_uploads;
    // The keys of `messages` and of the held-back tail: a message of a burst costs the size of
    // the change, not of the list.
    ChatMessageKeyIndex m_messageIndex;
    ChatMessageKeyIndex m_deferredIndex;
    QTimer m_persistTimer;
};

extern const ProviderFamily<ChatNotifier, ChatTarget> chatProvider;
