#pragma once

#include <QString>

namespace im {
struct MessageRecord;
}

// The name a pinned message shows for its sender: the nickname, else the sender id (trimmed).
QString resolvePinnedMessageSenderName(const im::MessageRecord& message);

// "me" (any case) or "我": a name that older clients wrote for the user's own messages.
bool isPlaceholderPinnedSenderName(const QString& name);

struct LegacyPinnedPreview {
    QString content;
    QString senderName;

    friend bool operator==(const LegacyPinnedPreview&, const LegacyPinnedPreview&) = default;
};

// Splits a one-line preview "<sender>: <content>" (or with a full-width colon); a text without
// a sender before a separator is all content.
LegacyPinnedPreview parseLegacyPinnedPreview(const QString& previewText);
