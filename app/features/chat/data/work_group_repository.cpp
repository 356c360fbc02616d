/*
 * Wraps the IM SDK's group calls as coroutines: each call is awaited through awaitImResult() and
 * its result code checked. A failed call is logged and raised as a WorkGroupException with the
 * SDK's code and text, except when fetching the name, which just gives none. Operations that need
 * several calls hold a weak reference to m_alive and check it before using the repository again
 * after a wait. Creating a group passes on to inviteUsers() the members that do not fit into the
 * first request.
 */
#include "features/chat/data/work_group_repository.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/chat/models/work_group_exception.h"
#include "features/im/data/await_im_result.h"
#include "features/im/data/im_sdk_providers.h"
#include "im/group_manager.h"
#include "im/im_codes.h"
#include "im/im_sdk.h"

#include <QSet>

const Provider<WorkGroupRepository>
    workGroupRepositoryProvider(QStringLiteral("workGroupRepository"), [](Ref& ref) {
        return std::make_unique<WorkGroupRepository>(ref.read(imSdkProvider).groupManager());
    });

namespace {

// Logs the failure as "<what>: <code> <description>" and gives the exception to raise.
WorkGroupException failure(const QString& what, int code, const QString& desc)
{
    AppLogger::w(what + QStringLiteral(": ") + QString::number(code) + u' ' + desc);
    return WorkGroupException(code, desc);
}

// Keeps order and duplicates: " a ", "" and "b" give "a" and "b". The later size checks and
// batches count these cleaned ids, so blank entries take up no place.
QStringList trimmedIds(const QStringList& ids)
{
    QStringList kept;
    for (const QString& id : ids) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty()) {
            kept.append(trimmed);
        }
    }
    return kept;
}

} // namespace

WorkGroupRepository::WorkGroupRepository(im::GroupManager& groups)
    : m_groups(groups)
{}

QCoro::Task<GroupMembersPageResult> WorkGroupRepository::fetchMembersPage(QString groupId,
                                                                          QString nextSeq)
{
    const auto result =
        co_await awaitImResult(m_groups.fetchGroupMembers(groupId, im::MemberFilter::All, nextSeq));
    if (!result.ok()) {
        throw failure(QStringLiteral("Fetch group members failed"), result.code, result.desc);
    }
    GroupMembersPageResult page;
    // A successful call may come without data; the page then stays empty and names no further
    // cursor.
    if (result.data) {
        page.members.reserve(result.data->members.size());
        for (const im::GroupMember& member : result.data->members) {
            page.members.append(GroupMemberInfo::fromTimMember(member));
        }
        // Copied only when there is a next page, so an empty cursor leaves the field at its
        // default.
        if (!result.data->nextSeq.isEmpty()) {
            page.nextSeq = result.data->nextSeq;
        }
    }
    co_return page;
}

QCoro::Task<QList<GroupMemberInfo>> WorkGroupRepository::fetchAllMembers(QString groupId)
{
    // Taken before the first wait, while the repository certainly exists. The weak pointer lives
    // in the coroutine frame and can be asked later even if the repository is gone.
    const std::weak_ptr<const bool> alive = m_alive;
    QList<GroupMemberInfo> members;
    // Guards against a cursor that repeats, which would otherwise keep the loop running forever.
    // If page one names "50" and the page fetched with "50" names "50" again, the loop stops there
    // and returns the members of both pages.
    QSet<QString> cursorsSeen;
    QString cursor = QStringLiteral("0");
    for (;;) {
        GroupMembersPageResult page = co_await fetchMembersPage(groupId, cursor);
        // Must come right after the wait: the next pass calls a member function, which is not
        // allowed on a destroyed repository. A closed repository raises the cancelled code even if
        // this was the last page.
        if (alive.expired()) {
            throw WorkGroupException(im::code::kCancelled,
                                     QStringLiteral("the repository was closed"));
        }
        members.append(std::move(page.members));
        if (!page.hasMore()) {
            break;
        }
        if (cursorsSeen.contains(page.nextSeq)) {
            AppLogger::w(QStringLiteral("Fetch group members stopped: the cursor ") + page.nextSeq +
                         QStringLiteral(" came again"));
            break;
        }
        cursorsSeen.insert(page.nextSeq);
        cursor = page.nextSeq;
    }
    co_return members;
}

QCoro::Task<std::optional<QString>> WorkGroupRepository::fetchGroupName(QString groupId)
{
    auto future = m_groups.fetchGroupsInfo(QStringList{groupId});
    const auto result = co_await awaitImResult(std::move(future));
    if (!result.ok()) {
        // The name is treated as optional, so a failure is only logged; the caller gets the same
        // empty result as for an unknown or blank name.
        AppLogger::w(QStringLiteral("Fetch group info failed: ") + QString::number(result.code) +
                     u' ' + result.desc);
        co_return std::nullopt;
    }
    if (!result.data || result.data->isEmpty()) {
        co_return std::nullopt;
    }
    const QString name = result.data->first().info.groupName.trimmed();
    if (name.isEmpty()) {
        co_return std::nullopt;
    }
    co_return name;
}

QCoro::Task<void> WorkGroupRepository::updateGroupName(QString groupId, QString name)
{
    const QString trimmed = name.trimmed();
    // A blank name is ignored without a call or an error, so the group keeps its present name.
    if (trimmed.isEmpty()) {
        co_return;
    }
    im::GroupInfoUpdate update;
    update.groupID = groupId;
    update.groupType = QString::fromLatin1(im::kWorkGroupType);
    update.groupName = trimmed;
    const auto result = co_await awaitImResult(m_groups.updateGroupInfo(update));
    if (!result.ok()) {
        throw failure(QStringLiteral("Update group name failed"), result.code, result.desc);
    }
}

QCoro::Task<QString> WorkGroupRepository::createWorkGroup(QString groupName, QStringList memberIds)
{
    im::CreateGroupParams params;
    params.groupType = QString::fromLatin1(im::kWorkGroupType);
    params.groupName = groupName.trimmed();
    // The service takes a bounded number of members with the group; the rest are invited after.
    const QStringList ids = trimmedIds(memberIds);
    const std::weak_ptr<const bool> alive = m_alive;
    // mid() stops at the end of the list, so fewer ids than the limit are simply all taken. With a
    // limit of N, the ids at 0 to N-1 go here and those from N on are invited below.
    for (const QString& id : ids.mid(0, im::kMaxInitialGroupMembers)) {
        params.initialMembers.append({id, im::member_role::kOrdinary});
    }
    const auto result = co_await awaitImResult(m_groups.createGroup(params));
    if (!result.ok()) {
        throw failure(QStringLiteral("Create work group failed"), result.code, result.desc);
    }
    // A successful code without a group id still counts as a failure, since there would be nothing
    // to return or to invite the remaining members to.
    if (!result.data || result.data->isEmpty()) {
        throw failure(QStringLiteral("Create work group failed"), result.code, result.desc);
    }
    const QString groupId = *result.data;
    // With exactly the maximum number of ids everyone was in the first request, so no invitation
    // follows.
    if (ids.size() > im::kMaxInitialGroupMembers) {
        // The group exists by now, but inviteUsers() runs on this object, so its lifetime has to
        // be checked after the wait and before the call.
        if (alive.expired()) {
            throw WorkGroupException(im::code::kCancelled,
                                     QStringLiteral("the repository was closed"));
        }
        QCoro::Task<QStringList> inviting =
            inviteUsers(groupId, ids.mid(im::kMaxInitialGroupMembers));
        co_await std::move(inviting);
    }
    co_return groupId;
}

// Returns the ids, trimmed and in the order given, that the service did not confirm as members. An
// empty list means that all were confirmed or that there was nobody to invite.
QCoro::Task<QStringList> WorkGroupRepository::inviteUsers(QString groupId, QStringList userIds)
{
    const QStringList ids = trimmedIds(userIds);
    QStringList notAdded;
    if (ids.isEmpty()) {
        co_return notAdded;
    }
    // The service takes a bounded number of users per invitation.
    const std::weak_ptr<const bool> alive = m_alive;
    // With a batch size of B, 2B+1 ids make three calls, the last with a single id. The batches
    // run one after another, and a failed call ends the loop while the earlier invitations remain
    // in effect.
    for (qsizetype start = 0; start < ids.size(); start += im::kMaxGroupMemberIds) {
        if (alive.expired()) {
            throw WorkGroupException(im::code::kCancelled,
                                     QStringLiteral("the repository was closed"));
        }
        const QStringList batch = ids.mid(start, im::kMaxGroupMemberIds);
        const auto result = co_await awaitImResult(m_groups.inviteToGroup(groupId, batch));
        if (!result.ok()) {
            throw failure(QStringLiteral("Invite users failed"), result.code, result.desc);
        }
        // The call succeeds even when nobody was added: each user's own result says.
        QSet<QString> added;
        for (const im::MemberOperationResult& one :
             result.data.value_or(QList<im::MemberOperationResult>())) {
            // Unchanged counts as success beside Done, so such a user is not reported as left out.
            if (one.result == im::MemberOperationResult::Done ||
                one.result == im::MemberOperationResult::Unchanged) {
                added.insert(one.userID);
            }
        }
        // Compares against the ids that were sent, not the results received, so a user the answer
        // leaves out is reported as not added; an answer without data reports the whole batch.
        for (const QString& id : batch) {
            if (!added.contains(id)) {
                notAdded.append(id);
            }
        }
    }
    co_return notAdded;
}

QCoro::Task<void> WorkGroupRepository::removeMember(QString groupId, QString userId)
{
    const QString id = userId.trimmed();
    // A blank id ends the call quietly, before anything is sent to the service.
    if (id.isEmpty()) {
        co_return;
    }
    auto future = m_groups.removeFromGroup(groupId, QStringList{id});
    const auto result = co_await awaitImResult(std::move(future));
    if (!result.ok()) {
        throw failure(QStringLiteral("Remove group member failed"), result.code, result.desc);
    }
}
