#pragma once

#include "features/chat/models/group_todo_item.h"

#include <QJsonObject>
#include <QList>

// One conversation's to-dos as the backend lists them, in its order.
struct GroupTodoListResult {
    QList<GroupTodoItem> items;
    qint64 total = 0;
    qint64 activeCount = 0;

    // Members of "items" that are not objects are skipped; an object that is not a readable to-do,
    // or a "total" or "active_count" that is not a number, throws JsonDecodeError, so a list is
    // never shown in part. Missing counts are counted from the items.
    static GroupTodoListResult fromApiJson(const QJsonObject& data);

    friend bool operator==(const GroupTodoListResult&, const GroupTodoListResult&) = default;
};
