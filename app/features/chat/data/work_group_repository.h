#pragma once

#include "core/state/provider.h"
#include "features/chat/models/group_members_page_result.h"
#include "features/conversation/models/group_member_info.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace im {
class GroupManager;
}

// The work groups of the IM service (group type "Work") through its group manager: member
// pages, all members, the group's name, creation, renaming, invitations and removals. Failures
// the service reports are logged as warnings and raised as WorkGroupException with its code and
// description. Keeps no state.
class WorkGroupRepository final {
public:
    explicit WorkGroupRepository(im::GroupManager& groups);

    QCoro::Task<GroupMembersPageResult> fetchMembersPage(QString groupId, QString nextSeq);
    QCoro::Task<GroupMembersPageResult> fetchMembersPage(QString groupId)
    {
        return fetchMembersPage(std::move(groupId), QStringLiteral("0"));
    }
    // Every page from the first until the cursor is "0" or empty. A service that hands out a
    // cursor it gave before ends the walk there instead of going round for ever; a walk still
    // under way when the repository goes fails with the SDK's cancellation code.
    QCoro::Task<QList<GroupMemberInfo>> fetchAllMembers(QString groupId);
    // The trimmed name; none when it is empty or the service gave none. Never fails.
    QCoro::Task<std::optional<QString>> fetchGroupName(QString groupId);
    // A blank name changes nothing and succeeds.
    QCoro::Task<void> updateGroupName(QString groupId, QString name);
    // The new group's id. Blank member ids are dropped; the caller becomes the owner.
    QCoro::Task<QString> createWorkGroup(QString groupName, QStringList memberIds);
    // Blank ids are dropped; with none left nothing is sent. Answers the users the service did
    // not add (they blocked the inviter, or are unknown), in the order given; a user already in
    // the group counts as added.
    QCoro::Task<QStringList> inviteUsers(QString groupId, QStringList userIds);
    // A blank id changes nothing.
    QCoro::Task<void> removeMember(QString groupId, QString userId);

private:
    im::GroupManager& m_groups;
    // Expires with the repository: a walk of all members that resumes after it fails there.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

extern const Provider<WorkGroupRepository> workGroupRepositoryProvider;
