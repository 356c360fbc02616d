/*
 * Builds the profile arguments from plain strings and carries them to and from JSON. An unset
 * optional text is left out of the JSON rather than written as an empty one, so the two stay
 * distinct.
 */
#include "features/contacts/models/user_profile_args.h"

#include "core/network/json_fields.h"

UserProfileArgs UserProfileArgs::of(const QString& userId, const QString& displayName,
                                    const QString& avatarUrl, const QString& groupNickname)
{
    UserProfileArgs args;
    args.userId = userId;
    args.displayName = displayName;
    if (!avatarUrl.isEmpty()) {
        args.avatarUrl = avatarUrl;
    }
    if (!groupNickname.isEmpty()) {
        args.groupNickname = groupNickname;
    }
    return args;
}

QJsonObject UserProfileArgs::toJson() const
{
    QJsonObject json{{QStringLiteral("type"), QStringLiteral("userProfileArgs")},
                     {QStringLiteral("userId"), userId},
                     {QStringLiteral("displayName"), displayName}};
    const auto insertSet = [&json](const QString& key, const std::optional<QString>& value) {
        // Tests for presence, not for content: a remarkName assigned an empty text is still
        // written.
        if (value) {
            json.insert(key, *value);
        }
    };
    insertSet(QStringLiteral("remarkName"), remarkName);
    insertSet(QStringLiteral("avatarUrl"), avatarUrl);
    insertSet(QStringLiteral("groupNickname"), groupNickname);
    return json;
}

UserProfileArgs UserProfileArgs::fromJson(const QJsonObject& json)
{
    using namespace json_fields;
    UserProfileArgs args;
    args.userId = requiredString(json, u"userId");
    // A missing name becomes an empty text, so "userId" is the one member that must be there. The
    // "type" written by toJson is not checked here.
    args.displayName = optionalString(json, u"displayName").value_or(QString());
    args.remarkName = optionalString(json, u"remarkName");
    args.avatarUrl = optionalString(json, u"avatarUrl");
    args.groupNickname = optionalString(json, u"groupNickname");
    return args;
}
