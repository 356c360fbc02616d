/*
 * Keeps groups and their member lists in FakeImState and answers group requests from there. A
 * group is stored in two maps under the same id, groups for its info and groupMembers for its
 * members, and the methods that change membership must also bring memberCount up to date. Requests
 * pass through m_state.enter first, then check the group, and only then read or change anything.
 * Requests for several ids report an outcome per id inside one successful answer. Listeners are
 * not told of changes made here.
 */
#include "im/fake_group_manager.h"

#include "im/im_codes.h"

namespace im {

FakeGroupManager::FakeGroupManager(FakeImState& state)
    : m_state(state)
{}

// An unknown group gives an empty member list and so false. The lookup reads the current state on
// each call, which lets the loops below notice members they have just added or removed.
bool FakeGroupManager::isMember(const QString& groupId, const QString& userId) const
{
    const auto members = m_state.groupMembers.value(groupId);
    return std::any_of(members.begin(), members.end(),
                       [&](const GroupMember& member) { return member.userID == userId; });
}

QFuture<ImResult<QString>> FakeGroupManager::createGroup(const CreateGroupParams& params)
{
    if (auto failure = m_state.enter(QStringLiteral("createGroup"))) {
        return fakeFailure<QString>(*failure);
    }
    // The argument of value_or is evaluated even when the caller supplies an id, so
    // nextGroupNumber advances on every creation that gets this far. The number is written as 12
    // hexadecimal digits: 26 becomes "grp00000000001a".
    const QString groupId = params.groupID.value_or(
        QStringLiteral("grp%1").arg(m_state.nextGroupNumber++, 12, 16, QLatin1Char('0')));
    GroupInfo info;
    info.groupID = groupId;
    info.groupType = params.groupType;
    info.groupName = params.groupName;
    info.faceUrl = params.faceUrl;
    info.ownerUserID = m_state.userId;
    info.addOption = params.addOption;
    info.createTime = m_state.currentTime();
    // The signed-in user comes first as owner, with name and face taken from selfProfile, not from
    // the users map. Members are built by position, so the order of these values must follow the
    // fields of GroupMember.
    QList<GroupMember> members{{m_state.userId,
                                m_state.selfProfile.nickName,
                                {},
                                {},
                                m_state.selfProfile.faceUrl,
                                member_role::kOwner,
                                info.createTime}};
    for (const auto& initial : params.initialMembers) {
        // An initial member who is not in the users map is still added, with an empty nickname and
        // face.
        const auto profile = m_state.users.value(initial.userID);
        members.append({initial.userID,
                        profile.nickName,
                        {},
                        {},
                        profile.faceUrl,
                        member_role::kOrdinary,
                        info.createTime});
    }
    // Counted from the finished list, so the owner is included: three initial members give 4.
    info.memberCount = static_cast<int>(members.size());
    // Both maps are filled together because the other methods take presence in groups as proof
    // that the group exists and then read its members from groupMembers.
    m_state.groups.insert(groupId, info);
    m_state.groupMembers.insert(groupId, members);
    return fakeAnswer(ImResult<QString>::success(groupId));
}

QFuture<ImResult<QList<GroupInfoResult>>>
FakeGroupManager::fetchGroupsInfo(const QStringList& groupIds)
{
    if (auto failure = m_state.enter(QStringLiteral("fetchGroupsInfo"))) {
        return fakeFailure<QList<GroupInfoResult>>(*failure);
    }
    if (groupIds.size() > kMaxGroupInfoIds) {
        return fakeAnswer(ImResult<QList<GroupInfoResult>>::failure(
            code::kInvalidParameter, QStringLiteral("at most 50 groups at a time")));
    }
    QList<GroupInfoResult> results;
    for (const auto& groupId : groupIds) {
        // A failed id carries its own code and text, with only groupID set in its info. The other
        // ids are not affected.
        GroupInfoResult result;
        result.info.groupID = groupId;
        if (!m_state.groups.contains(groupId)) {
            result.resultCode = code::kGroupNotFound;
            // Existence is tested first, since isMember is also false for an unknown group and
            // would hide which of the two cases applies.
            result.resultInfo = QStringLiteral("group not found");
        } else if (!isMember(groupId, m_state.userId)) {
            result.resultCode = code::kNotGroupMember;
            result.resultInfo = QStringLiteral("not a member");
        } else {
            result.info = m_state.groups.value(groupId);
        }
        results.append(result);
    }
    return fakeAnswer(ImResult<QList<GroupInfoResult>>::success(results));
}

QFuture<ImResult<void>> FakeGroupManager::updateGroupInfo(const GroupInfoUpdate& update)
{
    if (auto failure = m_state.enter(QStringLiteral("updateGroupInfo"))) {
        return fakeFailure<void>(*failure);
    }
    auto it = m_state.groups.find(update.groupID);
    if (it == m_state.groups.end()) {
        return fakeAnswer(
            ImResult<void>::failure(code::kGroupNotFound, QStringLiteral("group not found")));
    }
    // An unset field leaves the stored value as it is, while a set but empty string clears it.
    if (update.groupName) {
        it->groupName = *update.groupName;
    }
    if (update.faceUrl) {
        it->faceUrl = *update.faceUrl;
    }
    if (update.introduction) {
        it->introduction = *update.introduction;
    }
    if (update.notification) {
        it->notification = *update.notification;
    }
    return fakeAnswer(ImResult<void>::success());
}

QFuture<ImResult<GroupMemberPage>> FakeGroupManager::fetchGroupMembers(const QString& groupId,
                                                                       MemberFilter filter,
                                                                       const QString& nextSeq)
{
    using Result = ImResult<GroupMemberPage>;
    if (auto failure = m_state.enter(QStringLiteral("fetchGroupMembers"))) {
        return fakeFailure<GroupMemberPage>(*failure);
    }
    if (!m_state.groups.contains(groupId)) {
        return fakeAnswer(Result::failure(code::kGroupNotFound, QStringLiteral("group not found")));
    }
    QList<GroupMember> members = m_state.groupMembers.value(groupId);
    // Filtering runs on a local copy and before paging, so offsets count the filtered members.
    // Ordinary keeps every role except owner, and filters other than these two remove nothing.
    members.removeIf([filter](const GroupMember& member) {
        return (filter == MemberFilter::Owner && member.role != member_role::kOwner) ||
               (filter == MemberFilter::Ordinary && member.role == member_role::kOwner);
    });
    bool ok = false;
    // The sequence is a plain decimal offset, and empty text starts at 0. Text that is not a
    // number, or a negative one, is refused below.
    const int offset = (nextSeq.isEmpty() ? QStringLiteral("0") : nextSeq).toInt(&ok);
    if (!ok || offset < 0) {
        return fakeAnswer(Result::failure(code::kInvalidParameter, QStringLiteral("bad nextSeq")));
    }
    GroupMemberPage page;
    page.members = members.mid(offset, m_state.memberPageSize);
    const qsizetype end = offset + page.members.size();
    // "0" here means there are no more pages. With 250 members and a page size of 100, the answers
    // carry "100", "200" and then "0". An offset past the end gives an empty page and also "0".
    page.nextSeq = end >= members.size() ? QStringLiteral("0") : QString::number(end);
    return fakeAnswer(Result::success(page));
}

QFuture<ImResult<QList<MemberOperationResult>>>
FakeGroupManager::inviteToGroup(const QString& groupId, const QStringList& userIds)
{
    using Result = ImResult<QList<MemberOperationResult>>;
    if (auto failure = m_state.enter(QStringLiteral("inviteToGroup"))) {
        return fakeFailure<QList<MemberOperationResult>>(*failure);
    }
    if (!m_state.groups.contains(groupId)) {
        return fakeAnswer(Result::failure(code::kGroupNotFound, QStringLiteral("group not found")));
    }
    QList<MemberOperationResult> results;
    for (const auto& userId : userIds) {
        // Checked against the live list, so an id given twice is Done the first time and Unchanged
        // the second.
        if (isMember(groupId, userId)) {
            results.append({userId, MemberOperationResult::Unchanged});
            continue;
        }
        const auto profile = m_state.users.value(userId);
        m_state.groupMembers[groupId].append({userId,
                                              profile.nickName,
                                              {},
                                              {},
                                              profile.faceUrl,
                                              member_role::kOrdinary,
                                              m_state.currentTime()});
        results.append({userId, MemberOperationResult::Done});
    }
    // Recomputed once after the loop from the real list, which keeps it right when some ids were
    // already members.
    m_state.groups[groupId].memberCount = static_cast<int>(m_state.groupMembers[groupId].size());
    return fakeAnswer(Result::success(results));
}

QFuture<ImResult<QList<MemberOperationResult>>>
FakeGroupManager::removeFromGroup(const QString& groupId, const QStringList& userIds)
{
    using Result = ImResult<QList<MemberOperationResult>>;
    if (auto failure = m_state.enter(QStringLiteral("removeFromGroup"))) {
        return fakeFailure<QList<MemberOperationResult>>(*failure);
    }
    if (!m_state.groups.contains(groupId)) {
        return fakeAnswer(Result::failure(code::kGroupNotFound, QStringLiteral("group not found")));
    }
    // Ownership is read from the group info, not from the role in the member list.
    if (m_state.groups.value(groupId).ownerUserID != m_state.userId) {
        return fakeAnswer(
            Result::failure(code::kNotGroupOwner, QStringLiteral("only the owner removes")));
    }
    QList<MemberOperationResult> results;
    // A reference to the stored list, so removals take effect at once and isMember sees them on
    // the next round.
    auto& members = m_state.groupMembers[groupId];
    for (const auto& userId : userIds) {
        // The owner's own id is never removable and comes back Unchanged, as do strangers and the
        // second mention of an id already removed.
        const bool removable = userId != m_state.userId && isMember(groupId, userId);
        if (removable) {
            members.removeIf([&](const GroupMember& member) { return member.userID == userId; });
        }
        results.append(
            {userId, removable ? MemberOperationResult::Done : MemberOperationResult::Unchanged});
    }
    m_state.groups[groupId].memberCount = static_cast<int>(members.size());
    return fakeAnswer(Result::success(results));
}

void FakeGroupManager::addGroupListener(GroupListener* listener)
{
    m_state.groupListeners.add(listener);
}

void FakeGroupManager::removeGroupListener(GroupListener* listener)
{
    m_state.groupListeners.remove(listener);
}

} // namespace im
