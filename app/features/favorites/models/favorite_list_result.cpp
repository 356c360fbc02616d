/*
 * Reads one page of the list, passing each object entry to FavoriteItem::fromApiJson. One entry
 * that throws there ends the whole page.
 */
#include "features/favorites/models/favorite_list_result.h"

#include "core/network/json_fields.h"
#include "core/network/json_integer.h"

#include <QJsonArray>

FavoriteListResult FavoriteListResult::fromApiJson(const QJsonObject& data)
{
    FavoriteListResult result;
    const QJsonValue items = data.value(QStringLiteral("items"));
    if (items.isArray()) {
        const QJsonArray entries = items.toArray();
        result.items.reserve(entries.size());
        for (const QJsonValue entry : entries) {
            if (entry.isObject()) {
                result.items.append(FavoriteItem::fromApiJson(entry.toObject()));
            }
        }
    }
    // The fallback counts the entries kept, not those received: three entries of which one is a
    // number, without "total", give 2.
    result.total = optionalJsonInteger(data, u"total").value_or(result.items.size());
    result.snapshot = json_fields::optionalString(data, u"snapshot").value_or(QString());
    result.cursor = json_fields::optionalString(data, u"cursor").value_or(QString());
    return result;
}
