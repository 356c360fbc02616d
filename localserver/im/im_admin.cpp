/*
 * Carries out administrative changes to the IM state: accounts, friendships, messages sent on a
 * user's behalf, groups, policy and a full reset. Operations that check their input do so before
 * anything is written, then run the stores or services inside one transaction and report through
 * ImResult. Group creation, invitations and name cards are passed on without a transaction,
 * because the group service opens its own. Policy changes act directly on the shared settings
 * object, and injected messages are also kept in a bounded list in memory.
 */
#include "localserver/im/im_admin.h"

#include "im/im_codes.h"
#include "im/message_factory.h"
#include "localserver/core/server_context.h"
#include "localserver/im/conversation_rows.h"
#include "localserver/im/group_service.h"
#include "localserver/im/im_core.h"
#include "localserver/im/im_schema.h"
#include "localserver/im/im_session.h"
#include "localserver/im/message_delivery.h"
#include "localserver/im/message_limits.h"
#include "localserver/im/profile_service.h"
#include "localserver/im/record_renderer.h"
#include "localserver/im/session_service.h"
#include "localserver/im/user_sig_codec.h"

namespace localserver::im {

namespace code = ::im::code;
using ::im::ImResult;

namespace {

constexpr int kMaxUserIdLength = 128;
// Upper bound of the in-memory list of injected messages.
constexpr int kInjectedKept = 500;

ImResult<void> invalid(const QString& why)
{
    return ImResult<void>::failure(code::kInvalidParameter, why);
}

} // namespace

ImAdmin::ImAdmin(ImCore& core, const UserSigCodec& codec, SessionService& sessions,
                 ProfileService& profiles, GroupService& groups, MessageDelivery& delivery,
                 ConversationRows& rows)
    : m_core(core)
    , m_codec(codec)
    , m_sessions(sessions)
    , m_profiles(profiles)
    , m_groups(groups)
    , m_delivery(delivery)
    , m_rows(rows)
{}

qint64 ImAdmin::appId() const
{
    return m_core.settings().appId;
}

ImResult<void> ImAdmin::checkUserId(const QString& userId) const
{
    // Trimming serves only the test for blank ids; the id itself is used as given, outer spaces
    // included. The length counts UTF-16 units, so 128 pass and 129 fail.
    if (userId.trimmed().isEmpty() || userId.size() > kMaxUserIdLength) {
        return invalid(QStringLiteral("invalid user id"));
    }
    return ImResult<void>::success();
}

ImResult<ImAdmin::IssuedSig> ImAdmin::issueUserSig(const QString& userId, qint64 ttlSeconds)
{
    if (const auto check = checkUserId(userId); !check.ok()) {
        return ImResult<IssuedSig>::failureOf(check);
    }
    // A zero or negative lifetime selects the configured default. With a time of 1000, a requested
    // 0 and a default of 3600, expiresIn is 3600 and expiresAt is 4600. The time is read once so
    // that the account row and the expiry share the same instant.
    const qint64 ttl = ttlSeconds > 0 ? ttlSeconds : m_core.settings().userSigTtlSeconds;
    const qint64 now = m_core.now();
    // An unknown user is created here, so a signature can be issued for an id that has never been
    // seen.
    m_core.transact([&] { m_core.users().ensure(userId, now); });
    IssuedSig issued;
    issued.appId = appId();
    issued.userId = userId;
    issued.expiresIn = ttl;
    issued.expiresAt = now + ttl;
    issued.userSig = m_codec.issue({issued.appId, userId, issued.expiresAt});
    return ImResult<IssuedSig>::success(issued);
}

// Differs from kickUser only in the reason handed to the session service; both return that
// service's result unchanged.
int ImAdmin::expireUserSig(const QString& userId)
{
    return m_sessions.endSessionsOf(userId, QStringLiteral("userSigExpired"));
}

int ImAdmin::kickUser(const QString& userId)
{
    return m_sessions.endSessionsOf(userId, QStringLiteral("kickedOffline"));
}

ImResult<void> ImAdmin::importUsers(const QList<::im::UserProfile>& users)
{
    // The whole list is checked before the first write, so a bad id in third place leaves the
    // first two users untouched as well. An empty list succeeds.
    for (const auto& user : users) {
        if (const auto check = checkUserId(user.userID); !check.ok()) {
            return check;
        }
    }
    m_core.transact([&] {
        for (const auto& user : users) {
            m_profiles.changeProfile(user.userID, user.nickName, user.faceUrl);
        }
    });
    return ImResult<void>::success();
}

ImResult<void> ImAdmin::setProfile(const QString& userId, const std::optional<QString>& nickName,
                                   const std::optional<QString>& faceUrl)
{
    if (const auto check = checkUserId(userId); !check.ok()) {
        return check;
    }
    m_core.transact([&] { m_profiles.changeProfile(userId, nickName, faceUrl); });
    return ImResult<void>::success();
}

ImResult<void> ImAdmin::setFriendship(const QString& a, const QString& b, const QString& remarkOfA,
                                      const QString& remarkOfB)
{
    if (!checkUserId(a).ok() || !checkUserId(b).ok() || a == b) {
        return invalid(QStringLiteral("a friendship needs two different users"));
    }
    m_core.transact([&] { m_profiles.setFriendship(a, b, remarkOfA, remarkOfB); });
    return ImResult<void>::success();
}

// Takes the ids unchecked and returns success whatever the profile service found.
ImResult<void> ImAdmin::removeFriendship(const QString& a, const QString& b)
{
    m_core.transact([&] { m_profiles.removeFriendship(a, b); });
    return ImResult<void>::success();
}

ImResult<void> ImAdmin::setRemark(const QString& owner, const QString& friendId,
                                  const QString& remark)
{
    // Set inside the transaction and read after it, because the refusal is built only once the
    // transaction has ended.
    bool friends = false;
    m_core.transact([&] { friends = m_profiles.setRemark(owner, friendId, remark); });
    return friends ? ImResult<void>::success()
                   : invalid(QStringLiteral("the users are not friends"));
}

ImResult<void> ImAdmin::setBlacklist(const QString& owner, const QString& blocked, bool on)
{
    if (!checkUserId(owner).ok() || !checkUserId(blocked).ok() || owner == blocked) {
        return invalid(QStringLiteral("a blacklist entry needs two different users"));
    }
    // The owner's account row is created if needed in the same transaction as the entry that
    // refers to it.
    m_core.transact([&] {
        m_core.users().ensure(owner, m_core.now());
        m_core.users().setBlocked(owner, blocked, on);
    });
    return ImResult<void>::success();
}

ImResult<QString> ImAdmin::injectMessage(const Injection& injection)
{
    // The two emptiness tests are equal when both targets are missing or both are given, so this
    // one comparison rejects either case and lets exactly one target through.
    if (!checkUserId(injection.from).ok() ||
        injection.toUser.isEmpty() == injection.toGroup.isEmpty()) {
        return ImResult<QString>::failure(code::kInvalidParameter,
                                          QStringLiteral("a sender and exactly one target"));
    }
    // Tips are left in the history by group changes themselves, so they can't be injected by hand.
    if (injection.message.elemType == ::im::ElemType::None ||
        injection.message.elemType == ::im::ElemType::GroupTips) {
        return ImResult<QString>::failure(code::kInvalidParameter,
                                          QStringLiteral("this kind of message cannot be sent"));
    }
    // The target must already exist, unlike the sender, who is created on demand inside the
    // transaction below.
    if (!injection.toUser.isEmpty() && !m_core.users().exists(injection.toUser)) {
        return ImResult<QString>::failure(code::kUserNotFound, QStringLiteral("unknown user"));
    }
    if (!injection.toGroup.isEmpty() && !m_core.groups().exists(injection.toGroup)) {
        return ImResult<QString>::failure(code::kGroupNotFound, QStringLiteral("unknown group"));
    }
    MessageDelivery::Request request;
    request.record = injection.message;
    // A caller's own id is kept; otherwise a blank record is made just to take its fresh id.
    if (request.record.id.isEmpty()) {
        request.record.id = ::im::MessageFactory::blank().id;
    }
    // Custom data replaces the message's own only when given, whereas the options below overwrite
    // the record's values every time, even with defaults.
    if (injection.cloudCustomData) {
        request.record.cloudCustomData = *injection.cloudCustomData;
    }
    request.record.offlinePushInfo = injection.options.offlinePushInfo;
    request.record.onlineUserOnly = injection.options.onlineUserOnly;
    request.record.excludedFromUnreadCount = injection.options.excludedFromUnreadCount;
    request.record.excludedFromLastMessage = injection.options.excludedFromLastMessage;
    request.record.needReadReceipt = injection.options.needReadReceipt;
    request.sender = injection.from;
    request.receiver = injection.toUser;
    request.groupId = injection.toGroup;
    request.byService = true;
    // Checks the finished record, after the overrides, and before the transaction, so a refused
    // message leaves no sender row behind.
    if (const auto sized = MessageLimits::checkTree(request.record); !sized.ok()) {
        return ImResult<QString>::failureOf(sized);
    }
    ::im::MessageRecord sent;
    m_core.transact([&] {
        // The system account gets its display name only when ensure returns true, so later
        // injections don't overwrite a changed name. Otherwise the else branch calls ensure again,
        // which for that account repeats the call just made.
        if (injection.from == QLatin1StringView(kSystemAccount) &&
            m_core.users().ensure(injection.from, m_core.now())) {
            m_core.users().setProfile(injection.from, QStringLiteral("System"), {}, m_core.now());
        } else {
            m_core.users().ensure(injection.from, m_core.now());
        }
        // Online-only messages take the path without storage, and the return leaves just the
        // lambda. For stored ones the record is decoded from the saved JSON, so the list and the
        // returned id reflect what was written.
        if (request.record.onlineUserOnly) {
            sent = m_delivery.deliverOnline(request);
            return;
        }
        const StoredMessage stored = m_delivery.deliverStored(request);
        sent = RecordRenderer::decode(stored.recordJson);
    });
    m_injected.append(sent);
    // Each call adds one entry, so dropping one is enough: the 501st pushes out the oldest.
    if (m_injected.size() > kInjectedKept) {
        m_injected.removeFirst();
    }
    // An empty string is a successful result for an online-only message, so callers must test the
    // result's status and not the id.
    return ImResult<QString>::success(request.record.onlineUserOnly ? QString() : sent.msgID);
}

ImResult<QString> ImAdmin::createGroup(const QString& ownerId,
                                       const ::im::CreateGroupParams& params)
{
    if (const auto check = checkUserId(ownerId); !check.ok()) {
        return ImResult<QString>::failureOf(check);
    }
    return m_groups.createGroup(ownerId, params);
}

ImResult<QList<::im::MemberOperationResult>> ImAdmin::addMembers(const QString& groupId,
                                                                 const QStringList& userIds)
{
    const auto group = m_core.groups().group(groupId);
    if (!group) {
        return ImResult<QList<::im::MemberOperationResult>>::failure(
            code::kGroupNotFound, QStringLiteral("group not found"));
    }
    // The group's owner acts as the operator, so the invitation runs in the owner's name.
    return m_groups.invite(groupId, group->owner, userIds);
}

ImResult<void> ImAdmin::setNameCard(const QString& groupId, const QString& userId,
                                    const QString& nameCard)
{
    return m_groups.setNameCard(groupId, userId, nameCard);
}

ImResult<void> ImAdmin::deleteConversation(const QString& userId, const QString& conversationID)
{
    bool removed = false;
    // The deletion is published within the same transaction, and only if a row was really removed;
    // an unknown conversation produces no event and ends in a failure.
    m_core.transact([&] {
        removed = m_core.conversations().remove(userId, conversationID);
        if (removed) {
            m_rows.publishDeleted(userId, conversationID);
        }
    });
    return removed ? ImResult<void>::success()
                   : ImResult<void>::failure(code::kConversationNotFound,
                                             QStringLiteral("no such conversation"));
}

// Fields that are absent keep their current setting. Limits of zero or less are skipped without an
// error, and a page size above 1000 is cut down, so 5000 becomes 1000.
void ImAdmin::setPolicy(const Policy& policy)
{
    auto& settings = m_core.settings();
    settings.friendsOnly = policy.friendsOnly.value_or(settings.friendsOnly);
    if (policy.recallLimitSeconds && *policy.recallLimitSeconds > 0) {
        settings.recallLimitSeconds = *policy.recallLimitSeconds;
    }
    if (policy.memberPageSize && *policy.memberPageSize > 0) {
        settings.memberPageSize = qMin(*policy.memberPageSize, 1000);
    }
}

void ImAdmin::setClockOffset(qint64 offsetSeconds)
{
    // The offset arrives in seconds but the clock takes milliseconds: 90 becomes 90000.
    m_core.context().clock().setOffsetMs(offsetSeconds * 1000);
}

void ImAdmin::reset()
{
    // Sessions go first, so none is still attached to the hub when the tables are emptied. Each is
    // detached before it is closed, which takes it out of the hub by the time close runs.
    for (ImSession* session : m_core.hub().allSessions()) {
        m_core.hub().detach(session);
        session->close(QStringLiteral("the IM service was reset"));
    }
    m_core.transact([&] {
        for (const auto& table : imDataTables()) {
            m_core.sql().write(QStringLiteral("DELETE FROM ") + table);
        }
    });
    // These stores hold numbers in memory that belong to the deleted rows, so they must be dropped
    // too, or numbering would carry on from data that is gone. Settings and the clock offset are
    // not touched by a reset.
    m_core.users().forgetCounters();
    m_core.messages().forgetSequences();
    m_injected.clear();
}

} // namespace localserver::im
