/*
 * Declares the in-memory implementation of GroupManager. Groups, members, paging size and
 * listeners all come from a FakeImState that it shares by reference, so groups stored there by
 * other code can be used here at once.
 */
#pragma once

#include "im/fake_im_state.h"
#include "im/group_manager.h"

namespace im {

class FakeGroupManager : public GroupManager {
public:
    // The state must outlive the manager, which only refers to it.
    explicit FakeGroupManager(FakeImState& state);

    QFuture<ImResult<QString>> createGroup(const CreateGroupParams& params) override;
    QFuture<ImResult<QList<GroupInfoResult>>> fetchGroupsInfo(const QStringList& groupIds) override;
    QFuture<ImResult<void>> updateGroupInfo(const GroupInfoUpdate& update) override;
    QFuture<ImResult<GroupMemberPage>>
    fetchGroupMembers(const QString& groupId, MemberFilter filter, const QString& nextSeq) override;
    QFuture<ImResult<QList<MemberOperationResult>>>
    inviteToGroup(const QString& groupId, const QStringList& userIds) override;
    QFuture<ImResult<QList<MemberOperationResult>>>
    removeFromGroup(const QString& groupId, const QStringList& userIds) override;

    void addGroupListener(GroupListener* listener) override;
    void removeGroupListener(GroupListener* listener) override;

private:
    // Tells whether userId is currently in the group's stored member list; an unknown group counts
    // as having no members.
    bool isMember(const QString& groupId, const QString& userId) const;

    // Also supplies the signed-in user id that the membership and ownership checks compare with.
    FakeImState& m_state;
};

} // namespace im
