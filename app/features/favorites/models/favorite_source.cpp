/*
 * Reads and writes the conversation of a favourite. Both members are written even when empty;
 * FavoriteDraft::toJson skips a source that has neither.
 */
#include "features/favorites/models/favorite_source.h"

#include "core/network/json_fields.h"

FavoriteSource FavoriteSource::fromJson(const QJsonObject& json)
{
    FavoriteSource source;
    source.conversationId =
        json_fields::optionalString(json, u"conversation_id").value_or(QString());
    source.title = json_fields::optionalString(json, u"title").value_or(QString());
    return source;
}

QJsonObject FavoriteSource::toJson() const
{
    return {{QStringLiteral("conversation_id"), conversationId}, {QStringLiteral("title"), title}};
}
