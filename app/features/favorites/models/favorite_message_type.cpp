/*
 * Maps kinds to their wire names and back. The switch in favoriteMessageTypeName holds the names,
 * and the reverse lookup compares against it, so the two directions cannot disagree.
 */
#include "features/favorites/models/favorite_message_type.h"

#include "core/network/json_decode_error.h"

QString favoriteMessageTypeName(FavoriteMessageType type)
{
    switch (type) {
    case FavoriteMessageType::image:
        return QStringLiteral("image");
    case FavoriteMessageType::file:
        return QStringLiteral("file");
    case FavoriteMessageType::note:
        return QStringLiteral("note");
    case FavoriteMessageType::text:
        break;
    }
    return QStringLiteral("text");
}

std::optional<FavoriteMessageType> favoriteMessageTypeFromName(const QString& name)
{
    // A new kind must be added to this list too, or its name is never found. The match is exact:
    // "file" is found, "File" is not.
    for (const FavoriteMessageType type : {FavoriteMessageType::text, FavoriteMessageType::image,
                                           FavoriteMessageType::file, FavoriteMessageType::note}) {
        if (name == favoriteMessageTypeName(type)) {
            return type;
        }
    }
    return std::nullopt;
}

FavoriteMessageType readFavoriteMessageType(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull()) {
        return FavoriteMessageType::text;
    }
    if (!value.isString()) {
        throw JsonDecodeError("\"message_type\" is not a text");
    }
    // An unknown word such as "video" reads as text, so it does not make the answer unreadable.
    return favoriteMessageTypeFromName(value.toString()).value_or(FavoriteMessageType::text);
}
