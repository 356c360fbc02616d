#include "features/contacts/models/user_profile_args.h"

#include "core/network/json_fields.h"

QJsonObject UserProfileArgs::toJson() const
{
    QJsonObject json{{QStringLiteral("type"), QStringLiteral("userProfileArgs")},
                     {QStringLiteral("userId"), userId},
                     {QStringLiteral("displayName"), displayName}};
    const auto insertSet = [&json](const QString& key, const std::optional<QString>& value) {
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
    args.displayName = optionalString(json, u"displayName").value_or(QString());
    args.remarkName = optionalString(json, u"remarkName");
    args.avatarUrl = optionalString(json, u"avatarUrl");
    args.groupNickname = optionalString(json, u"groupNickname");
    return args;
}
