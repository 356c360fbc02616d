/*
 * Checks the answer's "total", then leaves the list to ContactListPage with
 * SearchedUser::fromApiJson() as the reader of each item.
 */
#include "features/user_search/models/user_search_response.h"

#include "core/network/json_decode_error.h"
#include "features/contacts/data/contact_list_page.h"

#include <cmath>

UserSearchResponse UserSearchResponse::fromApiJson(const QJsonObject& data)
{
    // JSON numbers are doubles, so wholeness is tested with floor(): 3.0 passes, 3.5 throws.
    const QJsonValue total = data.value(u"total");
    if (!total.isUndefined() && !total.isNull() &&
        (!total.isDouble() || std::floor(total.toDouble()) != total.toDouble())) {
        throw JsonDecodeError("\"total\" is not a whole number");
    }
    const auto page = ContactListPage<SearchedUser>::decode(data, SearchedUser::fromApiJson,
                                                            QStringLiteral("user"));
    UserSearchResponse response;
    response.items = page.items;
    // With 10 items received and 8 read, this is 2.
    response.unreadable = page.received - page.items.size();
    return response;
}
