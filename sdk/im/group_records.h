/*
 * Holds the plain value types for group data: records read about a group and its members,
 * parameters for creating or changing one, and outcomes per group or user. They carry no logic
 * beyond field defaults and, where declared, comparison. Lists of GroupChangeInfo reach the
 * application through GroupListener.
 */
#pragma once

#include "im/im_enums.h"

#include <QList>
#include <QString>

#include <optional>

namespace im {

struct GroupMember {
    QString userID;
    QString nickName;
    QString nameCard;
    QString friendRemark;
    QString faceUrl;
    int role = member_role::kNone;
    qint64 joinTime = 0;

    // The defaulted comparison covers every field, so a field added here takes part in equality at
    // once.
    friend bool operator==(const GroupMember&, const GroupMember&) = default;
};

struct GroupChangeInfo {
    int type = 0;
    QString value;

    friend bool operator==(const GroupChangeInfo&, const GroupChangeInfo&) = default;
};

struct GroupInfo {
    QString groupID;
    QString groupType;
    QString groupName;
    QString faceUrl;
    QString introduction;
    QString notification;
    QString ownerUserID;
    GroupAddOption addOption = GroupAddOption::Any;
    int memberCount = 0;
    qint64 createTime = 0;
    int selfRole = member_role::kNone;

    friend bool operator==(const GroupInfo&, const GroupInfo&) = default;
};

struct GroupInfoResult {
    int resultCode = 0;
    QString resultInfo;
    GroupInfo info;

    friend bool operator==(const GroupInfoResult&, const GroupInfoResult&) = default;
};

// A default page has no members and no successor.
struct GroupMemberPage {
    // "0" when there are no more pages.
    QString nextSeq = QStringLiteral("0");
    QList<GroupMember> members;
};

struct MemberOperationResult {
    // Refused: the user blocked the one who invited them.
    enum : int { Done = 0, Unchanged = 1, UserNotFound = 2, Refused = 3 };

    QString userID;
    // Starts as Done, so code that fills this in must set every other outcome itself.
    int result = Done;

    friend bool operator==(const MemberOperationResult&, const MemberOperationResult&) = default;
};

struct InitialGroupMember {
    QString userID;
    int role = member_role::kOrdinary;
};

struct CreateGroupParams {
    QString groupType = QString::fromLatin1(kWorkGroupType);
    QString groupName;
    GroupAddOption addOption = GroupAddOption::Any;
    QList<InitialGroupMember> initialMembers;
    std::optional<QString> groupID;
    QString faceUrl;
};

// Absent fields stay as they are.
struct GroupInfoUpdate {
    QString groupID;
    QString groupType = QString::fromLatin1(kWorkGroupType);
    // An engaged but empty text is distinct from an absent one and counts as a value to set.
    std::optional<QString> groupName;
    std::optional<QString> faceUrl;
    std::optional<QString> introduction;
    std::optional<QString> notification;
};

} // namespace im
