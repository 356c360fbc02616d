#pragma once

#include "features/user_search/models/searched_user.h"

#include <QJsonObject>
#include <QList>

// The data of the backend's user answers: "items" (a missing or null list is empty) and
// "total", which must be a whole number when present and is not kept.
struct UserSearchResponse {
    QList<SearchedUser> items;

    // Throws JsonDecodeError when "items" is not a list, an item is not an object or not a
    // readable user, or "total" is not a whole number: one bad item makes the whole answer
    // unreadable.
    static UserSearchResponse fromApiJson(const QJsonObject& data);
};
