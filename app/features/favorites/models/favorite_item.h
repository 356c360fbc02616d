#pragma once

#include "features/favorites/models/favorite_file_payload.h"
#include "features/favorites/models/favorite_message_type.h"
#include "features/favorites/models/favorite_sender.h"
#include "features/favorites/models/favorite_source.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// One stored favourite as the backend answers it: a saved text, image or file message, or a
// note. An immutable value; copies share their texts.
class FavoriteItem {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString messageType READ messageTypeName)
    Q_PROPERTY(QString content MEMBER content)

public:
    QString id;
    FavoriteMessageType messageType = FavoriteMessageType::text;
    // The message's text, or the note's text.
    QString content;
    std::optional<FavoriteFilePayload> file;
    FavoriteSender sender;
    FavoriteSource source;
    // When the kept message was sent.
    std::optional<QDateTime> messageAt;
    // When the favourite was made.
    std::optional<QDateTime> createdAt;

    QString messageTypeName() const { return favoriteMessageTypeName(messageType); }

    // Missing and null members take their defaults; "file", "sender" and "source" that are not
    // objects count as missing, and times that do not parse as none. A member of another JSON
    // type than its own throws JsonDecodeError, so one such member makes the whole answer
    // unreadable. "message_id" (text or null) is read and not kept.
    static FavoriteItem fromApiJson(const QJsonObject& json);

    friend bool operator==(const FavoriteItem&, const FavoriteItem&) = default;
};

Q_DECLARE_METATYPE(FavoriteItem)
