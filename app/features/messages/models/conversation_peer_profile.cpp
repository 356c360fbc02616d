#include "features/messages/models/conversation_peer_profile.h"

#include "core/network/json_fields.h"

QJsonObject ConversationPeerProfile::toJson() const
{
    QJsonObject json{{QStringLiteral("display_name"), displayName}};
    if (faceUrl) {
        json.insert(QStringLiteral("face_url"), *faceUrl);
    }
    if (friendRemark) {
        json.insert(QStringLiteral("friend_remark"), *friendRemark);
    }
    return json;
}

ConversationPeerProfile ConversationPeerProfile::fromJson(const QJsonObject& json)
{
    using namespace json_fields;
    ConversationPeerProfile profile;
    profile.displayName = optionalString(json, u"display_name").value_or(QString());
    profile.faceUrl = optionalString(json, u"face_url");
    profile.friendRemark = optionalString(json, u"friend_remark");
    return profile;
}
