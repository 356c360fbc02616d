/*
 * Builds a to-do list from the backend's answer, reading the items first because the fallback
 * counts are taken from them.
 */
#include "features/chat/models/group_todo_list_result.h"

#include "core/network/json_decode_error.h"
#include "core/network/json_integer.h"

#include <QJsonArray>

#include <algorithm>

GroupTodoListResult GroupTodoListResult::fromApiJson(const QJsonObject& data)
{
    GroupTodoListResult result;
    const QJsonValue items = data.value(QStringLiteral("items"));
    // A missing "items", or one that is no array, gives an empty list, not an error.
    if (items.isArray()) {
        for (const QJsonValue& member : items.toArray()) {
            if (!member.isObject()) {
                continue;
            }
            const auto item = GroupTodoItem::fromApiJson(member.toObject());
            if (!item) {
                throw JsonDecodeError("a to-do of the list is unreadable");
            }
            result.items.append(*item);
        }
    }
    // Skipped members are not in the fallback: two to-dos and a stray number give 2. A total the
    // backend sends is taken as it is.
    result.total = optionalJsonInteger(data, u"total").value_or(result.items.size());
    const auto active = std::count_if(result.items.cbegin(), result.items.cend(),
                                      [](const GroupTodoItem& item) { return !item.isCompleted; });
    result.activeCount = optionalJsonInteger(data, u"active_count").value_or(active);
    return result;
}
