/*
 * Creates groups, reads and changes their details, pages through members, and adds or removes
 * them. Each operation checks its parameters and the caller's standing first, then writes inside
 * one m_core.transact() call, so a refusal leaves nothing half done. Renames, invitations and
 * removals are announced with postTips(), which delivers a message into the group's own stream;
 * its place among the membership writes decides who receives it. createGroup(), invite() and
 * setNameCard() take plain ids instead of a session, and the first two also serve the matching
 * operations.
 */
#include "localserver/im/group_service.h"

#include "im/group_manager.h"
#include "im/im_codes.h"
#include "im/message_factory.h"
#include "im/wire_json.h"
#include "localserver/im/answer_budget.h"
#include "localserver/im/conversation_rows.h"
#include "localserver/im/im_core.h"
#include "localserver/im/im_session.h"
#include "localserver/im/member_cursor.h"
#include "localserver/im/message_delivery.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace localserver::im {

namespace code = ::im::code;
using ::im::ImResult;

namespace {

bool validGroupId(const QString& id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return pattern.match(id).hasMatch();
}

QString newGroupId()
{
    // The mask keeps 48 bits, which is twelve hexadecimal digits; smaller values are padded, so
    // 0x2a gives "grp00000000002a". The result fits the pattern in validGroupId().
    const quint64 value = QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFFFull;
    return QStringLiteral("grp%1").arg(value, 12, 16, QLatin1Char('0'));
}

} // namespace

GroupService::GroupService(ImCore& core, ConversationRows& rows, MessageDelivery& delivery)
    : m_core(core)
    , m_rows(rows)
    , m_delivery(delivery)
{}

void GroupService::registerOps(OpRouter& router)
{
    using namespace std::placeholders;
    // Every operation here is registered with the same access level. The handlers bind this object
    // by pointer, so it has to outlive the router's use of them.
    const auto user = OpRouter::Access::User;
    router.add(QStringLiteral("createGroup"), user,
               std::bind(&GroupService::createGroupOp, this, _1, _2));
    router.add(QStringLiteral("fetchGroupsInfo"), user,
               std::bind(&GroupService::fetchGroupsInfo, this, _1, _2));
    router.add(QStringLiteral("updateGroupInfo"), user,
               std::bind(&GroupService::updateGroupInfo, this, _1, _2));
    router.add(QStringLiteral("fetchGroupMembers"), user,
               std::bind(&GroupService::fetchGroupMembers, this, _1, _2));
    router.add(QStringLiteral("inviteToGroup"), user,
               std::bind(&GroupService::inviteToGroup, this, _1, _2));
    router.add(QStringLiteral("removeFromGroup"), user,
               std::bind(&GroupService::removeFromGroup, this, _1, _2));
}

::im::GroupMember GroupService::memberRecord(const QString& groupId, const QString& userId,
                                             const QString& viewer)
{
    ::im::GroupMember record;
    // The id is set before any lookup, so a user without a profile or a member row still gives a
    // usable record with the other fields at their defaults.
    record.userID = userId;
    if (const auto profile = m_core.users().profile(userId)) {
        record.nickName = profile->nickName;
        record.faceUrl = profile->faceUrl;
    }
    // Whether the membership is current is not asked, so a former member's name card and role are
    // filled in as well.
    if (const auto member = m_core.groups().member(groupId, userId)) {
        record.nameCard = member->nameCard;
        record.role = member->role;
        record.joinTime = member->joinTime;
    }
    // A remark belongs to one viewer. postTips() passes no viewer because its records go to the
    // whole group, where one user's private remark must not appear.
    if (!viewer.isEmpty()) {
        record.friendRemark = m_core.users().remark(viewer, userId).value_or(QString());
    }
    return record;
}

// Delivers one tips message in the operator's name and answers its sequence number, which
// removeFromGroup() uses as the end of the membership. The member list is empty for a rename, and
// the change list for invitations and removals.
qint64 GroupService::postTips(const QString& groupId, const QString& operatorId,
                              ::im::GroupTipsType type, const QStringList& members,
                              const QList<::im::GroupChangeInfo>& changes)
{
    ::im::GroupTipsElem tips;
    tips.type = type;
    tips.groupID = groupId;
    tips.opMember = memberRecord(groupId, operatorId, {});
    for (const auto& member : members) {
        tips.memberList.append(memberRecord(groupId, member, {}));
    }
    tips.groupChangeInfoList = changes;
    MessageDelivery::Request request;
    request.record = ::im::MessageFactory::blank();
    request.record.isSelf = false;
    request.record.setElement(tips);
    request.sender = operatorId;
    request.groupId = groupId;
    return m_delivery.deliverStored(request).seq;
}

// All checks come before the first write, so a failure leaves no group behind. On success the
// answer holds the id, whether it was given or generated.
ImResult<QString> GroupService::createGroup(const QString& owner,
                                            const ::im::CreateGroupParams& params)
{
    if (params.groupType != QLatin1StringView(::im::kWorkGroupType)) {
        return ImResult<QString>::failure(code::kInvalidParameter,
                                          QStringLiteral("only Work groups are made"));
    }
    if (params.groupName.toUtf8().size() > kMaxNameBytes || params.faceUrl.size() > kMaxNameBytes) {
        return ImResult<QString>::failure(code::kInvalidParameter,
                                          QStringLiteral("group name above 4 KiB"));
    }
    if (!::im::isGroupNameWithinLimit(params.groupName)) {
        return ImResult<QString>::failure(code::kInvalidParameter,
                                          QStringLiteral("group name above 30 characters"));
    }
    // A chosen id must be well formed and unused. Leaving it out is fine, and one is then
    // generated below.
    if (params.groupID &&
        (!validGroupId(*params.groupID) || m_core.groups().exists(*params.groupID))) {
        return ImResult<QString>::failure(code::kInvalidParameter,
                                          QStringLiteral("invalid or taken group id"));
    }
    // Counts the list as sent, before repeats and the owner are dropped.
    if (params.initialMembers.size() > kMaxInitialMembers) {
        return ImResult<QString>::failure(code::kInvalidParameter,
                                          QStringLiteral("too many initial members"));
    }
    QStringList members;
    for (const auto& member : params.initialMembers) {
        // The owner is added separately and repeats are skipped, so owner, a, a, b leaves a and b.
        // Otherwise someone would get two member rows.
        if (member.userID == owner || members.contains(member.userID)) {
            continue;
        }
        // One unknown user refuses the whole creation, as does one who blocked the owner. invite()
        // differs: it reports such users one by one and still adds the others.
        if (!m_core.users().exists(member.userID)) {
            return ImResult<QString>::failure(code::kUserNotFound,
                                              QStringLiteral("unknown user %1").arg(member.userID));
        }
        // Nobody is pulled into a group by a user they blocked.
        if (m_core.users().isBlocked(member.userID, owner)) {
            return ImResult<QString>::failure(code::kBlockedByRecipient,
                                              QStringLiteral("a member has blocked the creator"));
        }
        members.append(member.userID);
    }
    QString groupId = params.groupID.value_or(QString());
    // Draws ids until one is unused. A given id has passed the check above and is kept.
    while (groupId.isEmpty() || m_core.groups().exists(groupId)) {
        groupId = newGroupId();
    }
    m_core.transact([&] {
        const qint64 now = m_core.now();
        // The initial members were checked to exist, but the owner was not, so the owner's record
        // is ensured before rows refer to it.
        m_core.users().ensure(owner, now);
        GroupRow group;
        group.groupId = groupId;
        group.groupType = params.groupType;
        group.name = params.groupName;
        group.faceUrl = params.faceUrl;
        group.addOption = static_cast<int>(params.addOption);
        group.owner = owner;
        group.createdAt = now;
        // The stream is made before the insert because the group row stores its id, and the
        // conversation rows below use it too.
        group.streamId = m_core.messages().newGroupStream(groupId);
        m_core.groups().insert(group);
        QStringList everyone{owner};
        everyone.append(members);
        for (const auto& userId : everyone) {
            // The join sequence keeps its default here: the stream is new, so there is no earlier
            // message to mark, unlike in invite(). The shared time makes every join time equal to
            // the group's creation time.
            MemberRow member;
            member.groupId = groupId;
            member.userId = userId;
            member.role =
                userId == owner ? ::im::member_role::kOwner : ::im::member_role::kOrdinary;
            member.joinTime = now;
            m_core.groups().addMember(member);
        }
        // A second loop, so that the membership is complete before the first conversation is
        // published; whatever is read about the group by then finds everyone in it.
        for (const auto& userId : everyone) {
            bool created = false;
            ConversationRow row = m_rows.ensure(userId, ::im::ConversationType::Group, groupId,
                                                group.streamId, &created);
            m_rows.publish(row, created);
        }
    });
    return ImResult<QString>::success(groupId);
}

OpResult GroupService::createGroupOp(ImSession& session, ::im::JsonReader& params)
{
    // A missing object is read as an empty one, and the failure check follows the nested read.
    // This relies on errors met by the child reader showing up in params.failed().
    const auto json = params.object(QLatin1StringView("params"));
    ::im::JsonReader inner = params.child(json.value_or(QJsonObject{}));
    const auto create = ::im::readCreateGroupParams(inner);
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    const auto created = createGroup(session.userId(), create);
    if (!created.ok()) {
        return OpRouter::fail(created.code, created.desc);
    }
    return OpRouter::ok({{QStringLiteral("groupID"), *created.data}});
}

// Answers one result per requested id, in the order asked and with repeats. An unknown group or a
// missing membership is reported in its own entry and does not fail the others.
OpResult GroupService::fetchGroupsInfo(ImSession& session, ::im::JsonReader& params)
{
    const QStringList ids = params.textList(QLatin1StringView("groupIds"));
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    if (ids.size() > ::im::kMaxGroupInfoIds) {
        return OpRouter::fail(code::kInvalidParameter, QStringLiteral("at most 50 groups"));
    }
    QJsonArray results;
    for (const auto& id : ids) {
        ::im::GroupInfoResult result;
        result.info.groupID = id;
        const auto group = m_core.groups().group(id);
        // Without a group there is nothing to look up, and the checks below test the group first,
        // so the empty member is not mistaken for a missing membership.
        const auto member = group ? m_core.groups().member(id, session.userId()) : std::nullopt;
        if (!group) {
            result.resultCode = code::kGroupNotFound;
            result.resultInfo = QStringLiteral("group not found");
        } else if (!member || !member->isCurrent()) {
            // Former members end up here as well. They get the id and the code, but none of the
            // group's details.
            result.resultCode = code::kNotGroupMember;
            result.resultInfo = QStringLiteral("not a member of the group");
        } else {
            result.info.groupType = group->groupType;
            result.info.groupName = group->name;
            result.info.faceUrl = group->faceUrl;
            result.info.introduction = group->introduction;
            result.info.notification = group->notification;
            result.info.ownerUserID = group->owner;
            result.info.addOption = static_cast<::im::GroupAddOption>(group->addOption);
            result.info.memberCount = m_core.groups().currentMemberCount(id);
            result.info.createTime = group->createdAt;
            result.info.selfRole = member->role;
        }
        results.append(::im::toJson(result));
    }
    return OpRouter::ok({{QStringLiteral("results"), results}});
}

OpResult GroupService::updateGroupInfo(ImSession& session, ::im::JsonReader& params)
{
    const auto json = params.object(QLatin1StringView("update"));
    ::im::JsonReader inner = params.child(json.value_or(QJsonObject{}));
    const auto update = ::im::readGroupInfoUpdate(inner);
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    // A copy is changed and written back whole, so fields that are not part of the update keep
    // what was read here.
    auto group = m_core.groups().group(update.groupID);
    if (!group) {
        return OpRouter::fail(code::kGroupNotFound, QStringLiteral("group not found"));
    }
    const auto member = m_core.groups().member(update.groupID, session.userId());
    // Being a current member is enough to change the details; removeFromGroup() also asks for
    // ownership.
    if (!member || !member->isCurrent()) {
        return OpRouter::fail(code::kNotGroupMember, QStringLiteral("not a member of the group"));
    }
    for (const auto* value :
         {&update.groupName, &update.faceUrl, &update.introduction, &update.notification}) {
        // Fields left out of the update are passed over. The limit is on UTF-8 bytes, so a
        // character such as é counts as two.
        if (*value && value->value().toUtf8().size() > kMaxNameBytes) {
            return OpRouter::fail(code::kInvalidParameter, QStringLiteral("value above 4 KiB"));
        }
    }
    if (update.groupName && !::im::isGroupNameWithinLimit(*update.groupName)) {
        return OpRouter::fail(code::kInvalidParameter,
                              QStringLiteral("group name above 30 characters"));
    }
    // Has to be worked out before the next line replaces the stored name. Sending the same name
    // again does not count as a rename.
    const bool renamed = update.groupName && *update.groupName != group->name;
    // An absent field keeps the stored value, while a present but empty one replaces it with empty
    // text.
    group->name = update.groupName.value_or(group->name);
    group->faceUrl = update.faceUrl.value_or(group->faceUrl);
    group->introduction = update.introduction.value_or(group->introduction);
    group->notification = update.notification.value_or(group->notification);
    m_core.transact([&] {
        m_core.groups().update(*group);
        // Changes to the picture, introduction or notification are stored without an event or a
        // tips message.
        if (!renamed) {
            return;
        }
        const QList<::im::GroupChangeInfo> changes{
            {static_cast<int>(::im::GroupChangeType::Name), group->name}};
        for (const auto& current : m_core.groups().currentMembers(group->groupId)) {
            // Goes to every current member, the one who renamed included, since no session is
            // excluded. Being stored, it also reaches members who are offline now when their inbox
            // is replayed.
            m_core.hub().store(current.userId, QStringLiteral("groupInfoChanged"),
                               {{QStringLiteral("groupId"), group->groupId},
                                {QStringLiteral("changes"), ::im::toJsonArray(changes)}});
        }
        postTips(group->groupId, session.userId(), ::im::GroupTipsType::InfoChanged, {}, changes);
    });
    return OpRouter::ok();
}

OpResult GroupService::fetchGroupMembers(ImSession& session, ::im::JsonReader& params)
{
    const QString groupId = params.text(QLatin1StringView("groupId"));
    const QString filterName = params.text(QLatin1StringView("filter"), QStringLiteral("all"));
    // "0" stands for the start of the list and is also what the last page answers. A client must
    // stop when it receives "0", or it would begin again from the top.
    const QString nextSeq = params.text(QLatin1StringView("nextSeq"), QStringLiteral("0"));
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    const auto filter = ::im::memberFilterFromName(filterName);
    const std::optional<MemberCursor> after = MemberCursor::parse(nextSeq);
    if (!filter || !after) {
        return OpRouter::fail(code::kInvalidParameter, QStringLiteral("invalid member query"));
    }
    if (!m_core.groups().exists(groupId)) {
        return OpRouter::fail(code::kGroupNotFound, QStringLiteral("group not found"));
    }
    const auto self = m_core.groups().member(groupId, session.userId());
    if (!self || !self->isCurrent()) {
        return OpRouter::fail(code::kNotGroupMember, QStringLiteral("not a member of the group"));
    }
    // The whole membership is loaded, then narrowed by filter and by cursor. Paging relies on
    // currentMembers() giving the same order that MemberCursor compares by; otherwise members
    // would be skipped or sent twice.
    QList<MemberRow> members = m_core.groups().currentMembers(groupId);
    members.removeIf([&](const MemberRow& member) {
        const bool owner = member.role == ::im::member_role::kOwner;
        // Asking for ordinary members drops just the owner, so any other role stays in. With "all"
        // neither condition holds and nothing is removed.
        return (*filter == ::im::MemberFilter::Owner && !owner) ||
               (*filter == ::im::MemberFilter::Ordinary && owner);
    });
    // The next page continues after the last member seen, wherever that member is now: one
    // removed between two pages does not make another drop out of them.
    members.removeIf([&](const MemberRow& member) { return !after->precedes(member); });
    const int pageSize = m_core.settings().memberPageSize;
    // Fetched once for the viewer instead of once per member.
    const auto remarks = m_core.users().remarks(session.userId());
    // A page ends at the page size or where the frame is full; the next one starts there.
    AnswerBudget budget;
    QJsonArray page;
    for (const auto& member : members.mid(0, pageSize)) {
        ::im::GroupMember record;
        record.userID = member.userId;
        record.nameCard = member.nameCard;
        record.role = member.role;
        record.joinTime = member.joinTime;
        record.friendRemark = remarks.value(member.userId);
        if (const auto profile = m_core.users().profile(member.userId)) {
            record.nickName = profile->nickName;
            record.faceUrl = profile->faceUrl;
        }
        // The record that no longer fits is not sent. The cursor is taken from the last one that
        // was, so this record opens the next page.
        if (!budget.append(page, ::im::toJson(record))) {
            break;
        }
    }
    // Stops two problems: an empty page would send the client back with the same position forever,
    // and the cursor below would be taken from index -1.
    if (page.isEmpty() && !members.isEmpty()) {
        return OpRouter::fail(code::kTooLarge, QStringLiteral("a member above the frame limit"));
    }
    // With 120 members left and a page size of 50, 50 are sent and the cursor names the member at
    // index 49. With 20 left, all 20 are sent and the answer is "0". A page cut short by the frame
    // limit also continues from its last member.
    const qsizetype sent = page.size();
    return OpRouter::ok(
        {{QStringLiteral("members"), page},
         {QStringLiteral("nextSeq"), sent >= members.size()
                                         ? QStringLiteral("0")
                                         : MemberCursor::after(members.at(sent - 1)).text()}});
}

// Adds users to an existing group and answers one result per id, in the order given. Whether the
// operator may invite is not checked here, so the caller has to do it, as inviteToGroup() does.
ImResult<QList<::im::MemberOperationResult>>
GroupService::invite(const QString& groupId, const QString& operatorId, const QStringList& userIds)
{
    using Result = ImResult<QList<::im::MemberOperationResult>>;
    const auto group = m_core.groups().group(groupId);
    if (!group) {
        return Result::failure(code::kGroupNotFound, QStringLiteral("group not found"));
    }
    if (userIds.size() > kMaxIds) {
        return Result::failure(code::kInvalidParameter, QStringLiteral("at most 100 users"));
    }
    QList<::im::MemberOperationResult> results;
    m_core.transact([&] {
        QStringList added;
        // Read once before the tips message exists, so everyone added in this call shares the same
        // starting point and the invitation lies after it: with a last sequence of 57, they join
        // at 57 and the tips message follows.
        const qint64 joinSeq = m_core.messages().lastSeq(group->streamId);
        for (const auto& userId : userIds) {
            const auto member = m_core.groups().member(groupId, userId);
            // The order of the checks decides the answer: an unknown user comes first, then a
            // block, then an existing membership. A current member who has blocked the operator is
            // therefore reported as refused.
            if (!m_core.users().exists(userId)) {
                results.append({userId, ::im::MemberOperationResult::UserNotFound});
            } else if (m_core.users().isBlocked(userId, operatorId)) {
                // Nobody is pulled into a group by a user they blocked.
                results.append({userId, ::im::MemberOperationResult::Refused});
            } else if ((member && member->isCurrent()) || added.contains(userId)) {
                // Covers repeats inside one request too: the same new user given twice answers
                // Done, then Unchanged.
                results.append({userId, ::im::MemberOperationResult::Unchanged});
            } else {
                // Someone who was removed earlier also arrives here, and rejoins with a new join
                // sequence and time.
                MemberRow row;
                row.groupId = groupId;
                row.userId = userId;
                row.role = ::im::member_role::kOrdinary;
                row.joinSeq = joinSeq;
                row.joinTime = m_core.now();
                m_core.groups().addMember(row);
                added.append(userId);
                results.append({userId, ::im::MemberOperationResult::Done});
            }
        }
        // Posted after the loop, so the new members already belong to the group when it is
        // delivered, and a single message names them all. If nobody was added, the group hears
        // nothing.
        if (!added.isEmpty()) {
            postTips(groupId, operatorId, ::im::GroupTipsType::Invited, added, {});
        }
    });
    return Result::success(results);
}

OpResult GroupService::inviteToGroup(ImSession& session, ::im::JsonReader& params)
{
    const QString groupId = params.text(QLatin1StringView("groupId"));
    const QStringList userIds = params.textList(QLatin1StringView("userIds"));
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    // Asked before the membership, so that a wrong id is answered as an unknown group and not as a
    // missing membership.
    if (!m_core.groups().exists(groupId)) {
        return OpRouter::fail(code::kGroupNotFound, QStringLiteral("group not found"));
    }
    const auto self = m_core.groups().member(groupId, session.userId());
    if (!self || !self->isCurrent()) {
        return OpRouter::fail(code::kNotGroupMember, QStringLiteral("not a member of the group"));
    }
    const auto results = invite(groupId, session.userId(), userIds);
    if (!results.ok()) {
        return OpRouter::fail(results.code, results.desc);
    }
    return OpRouter::ok({{QStringLiteral("results"), ::im::toJsonArray(*results.data)}});
}

OpResult GroupService::removeFromGroup(ImSession& session, ::im::JsonReader& params)
{
    const QString groupId = params.text(QLatin1StringView("groupId"));
    const QStringList userIds = params.textList(QLatin1StringView("userIds"));
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    const auto group = m_core.groups().group(groupId);
    if (!group) {
        return OpRouter::fail(code::kGroupNotFound, QStringLiteral("group not found"));
    }
    // Tested before ownership, so an outsider learns that they are not a member rather than that
    // they are not the owner.
    const auto self = m_core.groups().member(groupId, session.userId());
    if (!self || !self->isCurrent()) {
        return OpRouter::fail(code::kNotGroupMember, QStringLiteral("not a member of the group"));
    }
    if (group->owner != session.userId()) {
        return OpRouter::fail(code::kNotGroupOwner,
                              QStringLiteral("only the group owner may remove members"));
    }
    if (userIds.size() > kMaxIds) {
        return OpRouter::fail(code::kInvalidParameter, QStringLiteral("at most 100 users"));
    }
    QList<::im::MemberOperationResult> results;
    m_core.transact([&] {
        QStringList removed;
        for (const auto& userId : userIds) {
            const auto member = m_core.groups().member(groupId, userId);
            if (!m_core.users().exists(userId)) {
                results.append({userId, ::im::MemberOperationResult::UserNotFound});
            } else if (!member || !member->isCurrent() || userId == group->owner ||
                       removed.contains(userId)) {
                // The owner cannot be removed, not even by themselves, so a group does not lose
                // its owner through this operation. Users who already left and repeated ids get
                // the same answer.
                results.append({userId, ::im::MemberOperationResult::Unchanged});
            } else {
                // Nothing is written yet. Ending the membership here would come before the tips
                // message and leave the removed users out of its delivery.
                removed.append(userId);
                results.append({userId, ::im::MemberOperationResult::Done});
            }
        }
        if (removed.isEmpty()) {
            return;
        }
        // The removed still get the tips; their membership ends with it.
        const qint64 seq =
            postTips(groupId, session.userId(), ::im::GroupTipsType::Removed, removed, {});
        // Each removal is recorded at the sequence of the tips message: if that is 90, the
        // membership of everyone removed ends at 90. Both happen in one transaction, so there is
        // no message without the removals.
        for (const auto& userId : std::as_const(removed)) {
            m_core.groups().setRemoval(groupId, userId, seq);
        }
    });
    return OpRouter::ok({{QStringLiteral("results"), ::im::toJsonArray(results)}});
}

// Changes the card of a current member and refuses a former one. It has no entry in registerOps()
// and posts neither an event nor a tips message, so clients see the new card when they next read
// the member.
ImResult<void> GroupService::setNameCard(const QString& groupId, const QString& userId,
                                         const QString& nameCard)
{
    const auto member = m_core.groups().member(groupId, userId);
    if (!member || !member->isCurrent()) {
        return ImResult<void>::failure(code::kNotGroupMember, QStringLiteral("not a member"));
    }
    m_core.transact([&] { m_core.groups().setNameCard(groupId, userId, nameCard); });
    return ImResult<void>::success();
}

} // namespace localserver::im
