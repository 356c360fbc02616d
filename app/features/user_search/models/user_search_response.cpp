#include "features/user_search/models/user_search_response.h"

#include "core/network/json_decode_error.h"

#include <QJsonArray>

#include <cmath>

UserSearchResponse UserSearchResponse::fromApiJson(const QJsonObject& data)
{
    UserSearchResponse response;
    const QJsonValue items = data.value(u"items");
    if (!items.isUndefined() && !items.isNull()) {
        if (!items.isArray()) {
            throw JsonDecodeError("\"items\" is not a list");
        }
        for (const QJsonValue item : items.toArray()) {
            if (!item.isObject()) {
                throw JsonDecodeError("an item of \"items\" is not an object");
            }
            response.items.append(SearchedUser::fromApiJson(item.toObject()));
        }
    }
    const QJsonValue total = data.value(u"total");
    if (!total.isUndefined() && !total.isNull() &&
        (!total.isDouble() || std::floor(total.toDouble()) != total.toDouble())) {
        throw JsonDecodeError("\"total\" is not a whole number");
    }
    return response;
}
