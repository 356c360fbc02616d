/*
 * Converts a group member between the program's own form, JSON and the IM record. The avatar
 * address is optional in the program's form but a plain text in the IM record, so emptiness there
 * is translated to "not set".
 */
#include "features/conversation/models/group_member_info.h"

#include "core/network/json_fields.h"
#include "core/network/json_integer.h"
#include "features/conversation/utils/conversation_display_name_resolver.h"
#include "im/group_records.h"

#include <algorithm>
#include <limits>

QJsonObject GroupMemberInfo::toJson() const
{
    QJsonObject json{{QStringLiteral("user_id"), userId},
                     {QStringLiteral("display_name"), displayName}};
    if (faceUrl) {
        json.insert(QStringLiteral("face_url"), *faceUrl);
    }
    json.insert(QStringLiteral("role"), role);
    return json;
}

GroupMemberInfo GroupMemberInfo::fromJson(const QJsonObject& json)
{
    using namespace json_fields;
    GroupMemberInfo member;
    member.userId = optionalString(json, u"user_id").value_or(QString());
    member.displayName = optionalString(json, u"display_name").value_or(QString());
    member.faceUrl = optionalString(json, u"face_url");
    const qint64 role = optionalJsonInteger(json, u"role").value_or(0);
    // Clamping happens in 64 bits before the narrowing, so a role of 3000000000 becomes 2147483647
    // instead of wrapping to a negative number.
    member.role = static_cast<int>(
        std::clamp<qint64>(role, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return member;
}

GroupMemberInfo GroupMemberInfo::fromTimMember(const im::GroupMember& member)
{
    GroupMemberInfo info;
    info.userId = member.userID;
    info.displayName = ConversationDisplayNameResolver::resolveMemberName(member);
    // An empty address stored as set would be written by toJson and would make the member unequal
    // to one without an avatar.
    if (!member.faceUrl.isEmpty()) {
        info.faceUrl = member.faceUrl;
    }
    info.role = member.role;
    return info;
}
