/*
 * Reads and writes a favourite's sender. The id and nickname are written even when empty, but an
 * empty avatar URL is not, so it reads back as unset.
 */
#include "features/favorites/models/favorite_sender.h"

#include "core/network/json_fields.h"

FavoriteSender FavoriteSender::fromJson(const QJsonObject& json)
{
    FavoriteSender sender;
    sender.id = json_fields::optionalString(json, u"id").value_or(QString());
    sender.nickname = json_fields::optionalString(json, u"nickname").value_or(QString());
    sender.avatarUrl = json_fields::optionalString(json, u"avatar_url");
    return sender;
}

QJsonObject FavoriteSender::toJson() const
{
    QJsonObject json{{QStringLiteral("id"), id}, {QStringLiteral("nickname"), nickname}};
    if (avatarUrl && !avatarUrl->isEmpty()) {
        json.insert(QStringLiteral("avatar_url"), *avatarUrl);
    }
    return json;
}
