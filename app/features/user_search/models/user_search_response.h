#pragma once

#include "features/user_search/models/searched_user.h"

#include <QJsonObject>
#include <QList>

// The data of the backend's user answers: "items" (a missing or null list is empty) and
// "total", which must be a whole number when present and is not kept.
struct UserSearchResponse {
    QList<SearchedUser> items;
    // Items that could not be read (logged and left out).
    qsizetype unreadable = 0;

    // Each item is read on its own: one that is not an object or not a readable user is left
    // out with a warning, so one bad item never costs the others. Throws JsonDecodeError when
    // "items" is not a list or "total" is not a whole number.
    static UserSearchResponse fromApiJson(const QJsonObject& data);
};
