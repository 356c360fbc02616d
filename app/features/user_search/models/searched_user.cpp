/*
 * Converts a user between three forms: the backend's snake_case JSON, this class, and the
 * camelCase JSON kept for recent searches. fromApiJson() stamps the user with the current time,
 * toJson() writes that time out, and fromJson() restores it instead of taking a new one. A kept
 * entry is read more strictly than a backend answer, since it must also have a display name and a
 * valid time.
 */
#include "features/user_search/models/searched_user.h"

#include "core/network/json_decode_error.h"
#include "core/network/json_fields.h"
#include "features/contacts/utils/contact_names.h"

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

QJsonObject SearchedUser::toJson() const
{
    QJsonObject json{
        {QStringLiteral("id"), id},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("remarkName"), remarkName},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("searchedAt"), searchedAt.toLocalTime().toString(Qt::ISODateWithMs)},
        {QStringLiteral("isFriend"), isFriend},
    };
    // A null and an empty address are both left out, so an empty one comes back from fromJson() as
    // no value.
    if (avatarUrl && !avatarUrl->isEmpty()) {
        json.insert(QStringLiteral("avatarUrl"), *avatarUrl);
    }
    return json;
}

SearchedUser SearchedUser::fromJson(const QJsonObject& json)
{
    using namespace json_fields;
    SearchedUser user;
    user.id = requiredString(json, u"id");
    user.displayName = requiredString(json, u"displayName");
    const QString searchedAt = requiredString(json, u"searchedAt");
    user.searchedAt = QDateTime::fromString(searchedAt, Qt::ISODateWithMs);
    // fromString() reports a bad text through an invalid QDateTime, not an exception, so it has to
    // be checked here.
    if (!user.searchedAt.isValid()) {
        throw JsonDecodeError("\"searchedAt\" is not an ISO 8601 time");
    }
    // Changes nothing for a text without a zone; one ending in "Z" or an offset is moved to local
    // time.
    user.searchedAt = user.searchedAt.toLocalTime();
    user.remarkName = optionalString(json, u"remarkName").value_or(QString());
    std::optional<QString> phone = optionalString(json, u"phone");
    // Tests for no value, not for an empty text.
    if (!phone) {
        phone = optionalString(json, u"email");
    }
    user.phone = phone.value_or(QString());
    user.avatarUrl = optionalString(json, u"avatarUrl");
    user.isFriend = optionalBool(json, u"isFriend").value_or(false);
    return user;
}

QString SearchedUser::preferredName() const
{
    return contact_names::preferred(remarkName, displayName, id);
}

QString SearchedUser::initials() const
{
    return contact_names::initials(preferredName());
}
