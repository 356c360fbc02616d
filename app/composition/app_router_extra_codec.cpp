/*
 * Converts four argument types to variant maps and back, so that a route's extra can be kept as
 * plain data. encode picks by the exact type held in the variant; decode has only the map's keys
 * to go by, so the order of its tests decides which type is tried. decodeAs does the reading for
 * each of them and falls back to the map itself.
 */
#include "composition/app_router_extra_codec.h"

#include "core/network/json_decode_error.h"
#include "features/chat/models/chat_history_search_args.h"
#include "features/chat/models/chat_page_args.h"
#include "features/contacts/models/user_profile_args.h"
#include "features/conversation/models/chat_target.h"

#include <QJsonObject>
#include <QVariantMap>

namespace app_router_extra_codec {

namespace {

// Catches JsonDecodeError alone; another exception from fromJson reaches the caller of decode.
template <class T> QVariant decodeAs(const QVariantMap& map)
{
    try {
        return QVariant::fromValue(T::fromJson(QJsonObject::fromVariantMap(map)));
    } catch (const JsonDecodeError&) {
        return map;
    }
}

} // namespace

QVariant encode(const QVariant& extra)
{
    if (extra.metaType() == QMetaType::fromType<ChatTarget>()) {
        return extra.value<ChatTarget>().toJson().toVariantMap();
    }
    if (extra.metaType() == QMetaType::fromType<ChatPageArgs>()) {
        return extra.value<ChatPageArgs>().toJson().toVariantMap();
    }
    if (extra.metaType() == QMetaType::fromType<ChatHistorySearchArgs>()) {
        return extra.value<ChatHistorySearchArgs>().toJson().toVariantMap();
    }
    if (extra.metaType() == QMetaType::fromType<UserProfileArgs>()) {
        return extra.value<UserProfileArgs>().toJson().toVariantMap();
    }
    // An empty variant ends up here too and stays empty.
    return extra;
}

QVariant decode(const QVariant& stored)
{
    if (stored.metaType() != QMetaType::fromType<QVariantMap>()) {
        return stored;
    }
    const QVariantMap map = stored.toMap();
    const QVariant kind = map.value(QStringLiteral("kind"));
    // The type is compared first because toString would also convert numbers. A map with "kind"
    // "c2c" is read as a ChatTarget even if it has "target" and "category" as well, and no other
    // type is tried when that reading fails.
    if (kind.metaType() == QMetaType::fromType<QString>() &&
        (kind.toString() == QLatin1String("c2c") ||
         kind.toString() == QLatin1String("workGroup"))) {
        return decodeAs<ChatTarget>(map);
    }
    const QVariant type = map.value(QStringLiteral("type"));
    if (type.metaType() == QMetaType::fromType<QString>() &&
        type.toString() == QLatin1String("chatPageArgs")) {
        return decodeAs<ChatPageArgs>(map);
    }
    if (type.metaType() == QMetaType::fromType<QString>() &&
        type.toString() == QLatin1String("userProfileArgs")) {
        return decodeAs<UserProfileArgs>(map);
    }
    // This type is recognised by its keys rather than by a tag value, so it is tested after the
    // tagged ones.
    if (map.contains(QStringLiteral("target")) && map.contains(QStringLiteral("category"))) {
        return decodeAs<ChatHistorySearchArgs>(map);
    }
    return stored;
}

RouteExtraCodec codec()
{
    return RouteExtraCodec{encode, decode};
}

} // namespace app_router_extra_codec
