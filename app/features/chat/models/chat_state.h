#pragma once

#include "features/chat/models/message_translation.h"
#include "features/chat/models/pending_file_upload.h"
#include "features/chat/models/pinned_message.h"
#include "im/message_record.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace chat_status {
Q_NAMESPACE
enum class ChatStatus { loading, ready, error };
Q_ENUM_NS(ChatStatus)
} // namespace chat_status

using ChatStatus = chat_status::ChatStatus;

// One change of a ChatState: an absent value keeps the field. A clear flag wins over a value
// given in the same change. sendFailureKey and peerTargetLanguage have no flag: once set they
// are only ever replaced.
struct ChatStateChange {
    std::optional<ChatStatus> status = std::nullopt;
    std::optional<QList<im::MessageRecord>> messages = std::nullopt;
    std::optional<bool> hasMore = std::nullopt;
    std::optional<bool> isLoadingMore = std::nullopt;
    std::optional<bool> isSending = std::nullopt;
    std::optional<QString> errorKey = std::nullopt;
    std::optional<QHash<QString, MessageTranslation>> translations = std::nullopt;
    std::optional<bool> sessionAutoTranslate = std::nullopt;
    std::optional<bool> showOriginal = std::nullopt;
    std::optional<QString> targetLanguage = std::nullopt;
    std::optional<bool> comparisonTranslationExpanded = std::nullopt;
    std::optional<QString> peerTargetLanguage = std::nullopt;
    std::optional<PinnedMessage> pinnedMessage = std::nullopt;
    std::optional<QString> highlightMessageId = std::nullopt;
    std::optional<QList<PendingFileUpload>> pendingUploads = std::nullopt;
    std::optional<QList<im::MessageRecord>> deferredTailMessages = std::nullopt;
    std::optional<QHash<QString, int>> outgoingSendStatus = std::nullopt;
    std::optional<QString> sendFailureKey = std::nullopt;
    std::optional<int> sendFailureSeq = std::nullopt;
    bool clearError = false;
    bool clearPinnedMessage = false;
    bool clearHighlightMessageId = false;
    bool clearDeferredTailMessages = false;
};

// What the holder of one chat publishes and the chat screen draws. Immutable: every change
// makes a new value through copyWith.
class ChatState {
    Q_GADGET
    Q_PROPERTY(ChatStatus status MEMBER status CONSTANT)
    Q_PROPERTY(bool hasMore MEMBER hasMore CONSTANT)
    Q_PROPERTY(bool isLoadingMore MEMBER isLoadingMore CONSTANT)
    Q_PROPERTY(bool isSending MEMBER isSending CONSTANT)
    Q_PROPERTY(bool sessionAutoTranslate MEMBER sessionAutoTranslate CONSTANT)
    Q_PROPERTY(bool showOriginal MEMBER showOriginal CONSTANT)
    Q_PROPERTY(QString targetLanguage MEMBER targetLanguage CONSTANT)
    Q_PROPERTY(bool comparisonTranslationExpanded MEMBER comparisonTranslationExpanded CONSTANT)
    Q_PROPERTY(int sendFailureSeq MEMBER sendFailureSeq CONSTANT)
    // The optional fields read as empty texts, the pin as null, when absent. The messages, their
    // translations and send states reach views through the chat page's row model.
    Q_PROPERTY(QString errorKey READ errorKeyOrEmpty CONSTANT)
    Q_PROPERTY(QString sendFailureKey READ sendFailureKeyOrEmpty CONSTANT)
    Q_PROPERTY(QString highlightMessageId READ highlightMessageIdOrEmpty CONSTANT)
    Q_PROPERTY(QString peerTargetLanguage READ peerTargetLanguageOrEmpty CONSTANT)
    Q_PROPERTY(QVariant pinnedMessage READ pinnedMessageOrNull CONSTANT)
    Q_PROPERTY(QVariantList pendingUploads READ pendingUploadsForView CONSTANT)
    Q_PROPERTY(int messageCount READ messageCount CONSTANT)
    Q_PROPERTY(int deferredTailCount READ deferredTailCount CONSTANT)

public:
    // The send-status values: the SDK's codes for sending and send failed.
    static constexpr int kSending = 1;
    static constexpr int kSendFailed = 3;

    ChatStatus status = ChatStatus::loading;
    // Ascending by time stamp, at most one per message key.
    QList<im::MessageRecord> messages;
    bool hasMore = true;
    bool isLoadingMore = false;
    bool isSending = false;
    std::optional<QString> errorKey;
    QHash<QString, MessageTranslation> translations;
    bool sessionAutoTranslate = true;
    bool showOriginal = true;
    QString targetLanguage = QStringLiteral("zh");
    bool comparisonTranslationExpanded = false;
    std::optional<QString> peerTargetLanguage;
    std::optional<PinnedMessage> pinnedMessage;
    std::optional<QString> highlightMessageId;
    QList<PendingFileUpload> pendingUploads;
    QList<im::MessageRecord> deferredTailMessages;
    QHash<QString, int> outgoingSendStatus;
    std::optional<QString> sendFailureKey;
    int sendFailureSeq = 0;

    // The initial state of a chat, with the user's translation settings.
    static ChatState initial(bool autoTranslate, bool showOriginal, QString targetLanguage);

    ChatState copyWith(ChatStateChange change) const;

    QString errorKeyOrEmpty() const { return errorKey.value_or(QString()); }
    QString sendFailureKeyOrEmpty() const { return sendFailureKey.value_or(QString()); }
    QString highlightMessageIdOrEmpty() const { return highlightMessageId.value_or(QString()); }
    QString peerTargetLanguageOrEmpty() const { return peerTargetLanguage.value_or(QString()); }
    QVariant pinnedMessageOrNull() const;
    QVariantList pendingUploadsForView() const;
    int messageCount() const { return static_cast<int>(messages.size()); }
    int deferredTailCount() const { return static_cast<int>(deferredTailMessages.size()); }

    friend bool operator==(const ChatState&, const ChatState&) = default;
};

// The key that names a message everywhere in a chat: the trimmed server id, else the trimmed
// client id; none when both are blank.
std::optional<QString> chatMessageKey(const im::MessageRecord& message);
