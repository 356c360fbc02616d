#pragma once

#include "features/favorites/models/favorite_file_payload.h"
#include "features/favorites/models/favorite_message_type.h"
#include "features/favorites/models/favorite_sender.h"
#include "features/favorites/models/favorite_source.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace im {
struct MessageRecord;
}

// The body of a new favourite: a chat message to keep, or a note. An immutable value.
struct FavoriteDraft {
    // The IM message's id; empty for none.
    QString messageId;
    FavoriteMessageType messageType = FavoriteMessageType::text;
    // The text of a text favourite or a note; empty for images and files.
    QString content;
    std::optional<FavoriteFilePayload> file;
    FavoriteSender sender;
    FavoriteSource source;
    std::optional<QDateTime> messageAt;

    // A note of the trimmed text. `noteKey`, when given, goes out as the message id: the backend
    // keeps one favourite per message id, so a create sent again after its answer was lost
    // finds the note it made instead of making a second one.
    static FavoriteDraft note(const QString& text, const QString& noteKey = QString());
    // The favourite of a chat message: a file message becomes an image or file favourite with
    // its file, anything else a text favourite of its text element's text (trimmed; empty when
    // it has none).
    static FavoriteDraft fromMessage(const im::MessageRecord& message,
                                     const std::optional<QString>& senderAvatarUrl,
                                     const QString& senderName, const QString& conversationId,
                                     const QString& conversationTitle);

    // "message_id" when not empty, "message_type", "content" when not empty, "file" when set,
    // "sender" and "source" when not empty, "message_at" (UTC, milliseconds, "Z") when set.
    QJsonObject toJson() const;

    friend bool operator==(const FavoriteDraft&, const FavoriteDraft&) = default;
};
