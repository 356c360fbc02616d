/*
 * Turns one favourite of a backend answer into a FavoriteItem, handing the nested objects to their
 * own types' fromJson. Nothing is caught here, so a decode error in a nested part also ends the
 * whole read.
 */
#include "features/favorites/models/favorite_item.h"

#include "core/network/iso_date_time.h"
#include "core/network/json_fields.h"

namespace {

std::optional<QDateTime> readTime(const QJsonObject& json, QStringView key)
{
    const std::optional<QString> text = json_fields::optionalString(json, key);
    const std::optional<qint64> micros = text ? iso_date_time::parseMicros(*text) : std::nullopt;
    if (!micros) {
        return std::nullopt;
    }
    // Integer division drops what is finer than a millisecond: 1700000000123456 becomes
    // 1700000000123.
    return QDateTime::fromMSecsSinceEpoch(*micros / 1000, Qt::UTC);
}

// An object member, or an empty object when it is missing or not an object.
QJsonObject objectOrEmpty(const QJsonObject& json, QStringView key)
{
    const QJsonValue value = json.value(key);
    return value.isObject() ? value.toObject() : QJsonObject();
}

} // namespace

FavoriteItem FavoriteItem::fromApiJson(const QJsonObject& json)
{
    FavoriteItem item;
    item.id = json_fields::optionalString(json, u"id").value_or(QString());
    item.messageType = readFavoriteMessageType(json.value(QStringLiteral("message_type")));
    item.content = json_fields::optionalString(json, u"content").value_or(QString());
    const QJsonValue file = json.value(QStringLiteral("file"));
    // Without an object the file stays unset, whereas sender and source below become empty values.
    if (file.isObject()) {
        item.file = FavoriteFilePayload::fromJson(file.toObject());
    }
    item.sender = FavoriteSender::fromJson(objectOrEmpty(json, u"sender"));
    item.source = FavoriteSource::fromJson(objectOrEmpty(json, u"source"));
    item.messageAt = readTime(json, u"message_at");
    item.createdAt = readTime(json, u"created_at");
    // Called only for its type check: a number here throws, and the text itself is dropped.
    json_fields::optionalString(json, u"message_id");
    return item;
}
