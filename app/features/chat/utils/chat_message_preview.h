#pragma once

#include <QString>

#include <functional>
#include <optional>

class AppLocalizations;
struct ChatTarget;

namespace im {
struct MessageRecord;
}

// The conversation id reply references carry, the same on both sides of a chat: the work group's
// conversation id, or "c2c:" and the two user ids sorted by code units and joined with ":".
QString replyConversationId(const ChatTarget& target, const QString& signedInUserId);

// What a reply or a pin is made from: the message's one-line text and its sender's name.
struct ChatMessagePreview {
    QString text;
    QString senderName;

    friend bool operator==(const ChatMessagePreview&, const ChatMessagePreview&) = default;
};

// Where a preview's sender name may come from, first non-empty wins: the user's own display
// name for their own message; in a work group the remark, then the member's display name, of the
// sender; the message's nickname or sender id; the chat title.
struct ChatPreviewNames {
    QString ownDisplayName;
    bool workGroup = false;
    std::function<QString(const QString& userId)> remark;
    std::function<QString(const QString& userId)> memberDisplayName;
    QString chatTitle;
};

QString chatPreviewSenderName(const im::MessageRecord& message, const ChatPreviewNames& names);

// None when the message has no one-line text or no sender name can be found.
std::optional<ChatMessagePreview> chatMessagePreview(const im::MessageRecord& message,
                                                     const AppLocalizations& texts,
                                                     const ChatPreviewNames& names);
