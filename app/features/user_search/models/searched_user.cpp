#include "features/user_search/models/searched_user.h"

#include "core/network/json_fields.h"

SearchedUser SearchedUser::fromApiJson(const QJsonObject& json)
{
    using namespace json_fields;
    SearchedUser user;
    user.id = requiredString(json, u"id");
    user.displayName = optionalString(json, u"display_name").value_or(QString());
    user.remarkName = optionalString(json, u"remark_name").value_or(QString());
    user.phone = optionalString(json, u"phone").value_or(QString());
    user.avatarUrl = optionalString(json, u"avatar_url");
    user.isFriend = optionalBool(json, u"is_friend").value_or(false);
    user.searchedAt = QDateTime::currentDateTime();
    return user;
}
