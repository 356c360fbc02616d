/*
 * Reads one to-do from backend JSON and reports unreadable input as nullopt, so callers need not
 * catch JsonDecodeError. The id and creation time are required; the other kept members fall back
 * to empty, false or absent.
 */
#include "features/chat/models/group_todo_item.h"

#include "core/network/iso_date_time.h"
#include "core/network/json_decode_error.h"
#include "core/network/json_fields.h"
#include "core/network/json_integer.h"

namespace {

std::optional<QDateTime> parseTime(const QString& text)
{
    const std::optional<qint64> micros = iso_date_time::parseMicros(text);
    if (!micros) {
        return std::nullopt;
    }
    // Division drops what is below a millisecond: 1500999 microseconds become 1500 milliseconds.
    return QDateTime::fromMSecsSinceEpoch(*micros / 1000, Qt::UTC);
}

} // namespace

std::optional<GroupTodoItem> GroupTodoItem::fromApiJson(const QJsonObject& json)
{
    using json_fields::optionalString;
    try {
        GroupTodoItem item;
        item.id = json_fields::requiredString(json, u"id");
        item.title = optionalString(json, u"title").value_or(QString());
        item.creatorName = optionalString(json, u"creator_name").value_or(QString());
        const auto createdAt = parseTime(json_fields::requiredString(json, u"created_at"));
        if (!createdAt) {
            return std::nullopt;
        }
        item.createdAt = *createdAt;
        item.isCompleted = json_fields::optionalBool(json, u"is_completed").value_or(false);
        const QString completedAt = optionalString(json, u"completed_at").value_or(QString());
        // An unreadable completion time just leaves completedAt unset, whereas an unreadable
        // creation time rejects the to-do.
        if (!completedAt.isEmpty()) {
            item.completedAt = parseTime(completedAt);
        }
        // The results are dropped on purpose: the calls only check types, so a number in
        // "creator_user_id" still rejects the to-do.
        for (const auto key : {u"creator_user_id", u"completed_by_user_id", u"completed_by_name",
                               u"source_message_id"}) {
            optionalString(json, key);
        }
        optionalJsonInteger(json, u"source_message_seq");
        return item;
    } catch (const JsonDecodeError&) {
        return std::nullopt;
    }
}
