#pragma once

#include "im/group_records.h"
#include "im/im_enums.h"
#include "im/im_result.h"
#include "im/listeners.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

namespace im {

inline constexpr int kMaxGroupInfoIds = 50;
inline constexpr int kMaxGroupNameBytes = 4096;

class GroupManager {
public:
    virtual ~GroupManager() = default;

    // Answers the new group's id.
    virtual QFuture<ImResult<QString>> createGroup(const CreateGroupParams& params) = 0;
    virtual QFuture<ImResult<QList<GroupInfoResult>>>
    fetchGroupsInfo(const QStringList& groupIds) = 0;
    virtual QFuture<ImResult<void>> updateGroupInfo(const GroupInfoUpdate& update) = 0;
    // "0" starts; the page's nextSeq is "0" after the last page.
    virtual QFuture<ImResult<GroupMemberPage>>
    fetchGroupMembers(const QString& groupId, MemberFilter filter, const QString& nextSeq) = 0;
    virtual QFuture<ImResult<QList<MemberOperationResult>>>
    inviteToGroup(const QString& groupId, const QStringList& userIds) = 0;
    virtual QFuture<ImResult<QList<MemberOperationResult>>>
    removeFromGroup(const QString& groupId, const QStringList& userIds) = 0;

    virtual void addGroupListener(GroupListener* listener) = 0;
    virtual void removeGroupListener(GroupListener* listener) = 0;
};

} // namespace im
