#pragma once

#include "im/group_manager.h"
#include "im/group_records.h"
#include "im/im_result.h"
#include "localserver/im/op_router.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace localserver::im {

class ConversationRows;
class ImCore;
class MessageDelivery;

// Work groups: creation, information, members, invitations and removals, with the tips
// messages those changes leave in the group's history.
class GroupService {
public:
    GroupService(ImCore& core, ConversationRows& rows, MessageDelivery& delivery);

    void registerOps(OpRouter& router);

    // Shared with the administrator interface; each runs its own transaction.
    ::im::ImResult<QString> createGroup(const QString& owner,
                                        const ::im::CreateGroupParams& params);
    ::im::ImResult<QList<::im::MemberOperationResult>>
    invite(const QString& groupId, const QString& operatorId, const QStringList& userIds);
    ::im::ImResult<void> setNameCard(const QString& groupId, const QString& userId,
                                     const QString& nameCard);

    static constexpr int kMaxNameBytes = 4096;
    static constexpr int kMaxIds = ::im::kMaxGroupMemberIds;
    static constexpr int kMaxInitialMembers = ::im::kMaxInitialGroupMembers;

private:
    OpResult createGroupOp(ImSession& session, ::im::JsonReader& params);
    OpResult fetchGroupsInfo(ImSession& session, ::im::JsonReader& params);
    OpResult updateGroupInfo(ImSession& session, ::im::JsonReader& params);
    OpResult fetchGroupMembers(ImSession& session, ::im::JsonReader& params);
    OpResult inviteToGroup(ImSession& session, ::im::JsonReader& params);
    OpResult removeFromGroup(ImSession& session, ::im::JsonReader& params);

    ::im::GroupMember memberRecord(const QString& groupId, const QString& userId,
                                   const QString& viewer);
    // Stores a tips message from `operatorId` and delivers it to the current members.
    qint64 postTips(const QString& groupId, const QString& operatorId, ::im::GroupTipsType type,
                    const QStringList& members, const QList<::im::GroupChangeInfo>& changes);

    ImCore& m_core;
    ConversationRows& m_rows;
    MessageDelivery& m_delivery;
};

} // namespace localserver::im
