/*
 * Decodes the name and avatar of one side of a friend request.
 */
#include "features/contacts/models/contact_user.h"

#include "core/network/json_fields.h"
#include "features/contacts/models/contact_json_fields.h"

ContactUser ContactUser::fromJson(const QJsonObject& json)
{
    // Called only for the exceptions: without these two lines a malformed record would be
    // accepted.
    json_fields::requiredString(json, u"id");
    json_fields::optionalString(json, u"phone");
    ContactUser user;
    user.displayName = json_fields::optionalString(json, u"display_name").value_or(QString());
    user.avatarUrl = contact_json::optionalNonEmptyString(json, u"avatar_url");
    return user;
}
