#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace im {
struct GroupMember;
}

// A group member as the program keeps one: for the group avatars' tiles and the member lists.
class GroupMemberInfo {
    Q_GADGET
    Q_PROPERTY(QString userId MEMBER userId)
    Q_PROPERTY(QString displayName MEMBER displayName)
    Q_PROPERTY(QString faceUrl READ faceUrlOrEmpty)
    Q_PROPERTY(int role MEMBER role)

public:
    QString userId;
    QString displayName;
    std::optional<QString> faceUrl;
    // 400 is the group owner.
    int role = 0;

    // "user_id", "display_name", "face_url" (only when set), "role".
    QJsonObject toJson() const;

    // Absent or null texts read as empty, an absent role as 0, a role outside the range of int
    // as its nearest end. Throws JsonDecodeError for a member of another JSON type.
    static GroupMemberInfo fromJson(const QJsonObject& json);

    // The member named as the conversation titles name members.
    static GroupMemberInfo fromTimMember(const im::GroupMember& member);

    QString faceUrlOrEmpty() const { return faceUrl.value_or(QString()); }

    bool operator==(const GroupMemberInfo& other) const = default;
};

Q_DECLARE_METATYPE(GroupMemberInfo)
