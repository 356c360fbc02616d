/*
 * Turns conversation records into titles, peer profiles and group avatar members with the help of
 * the IM service and the backend. The resolve methods filter the records, gather trimmed ids,
 * await the private fetch methods and key what comes back by conversation id, while a single
 * user's profile is returned directly. A failed request is logged and becomes an empty result, so
 * the next source or fallback takes over. The object may be destroyed during an await, so a
 * coroutine that still needs it afterwards first tests a weak pointer to m_alive, taken before the
 * wait.
 */
#include "features/messages/data/conversation_display_repository.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/conversation/utils/conversation_display_name_resolver.h"
#include "features/im/data/await_im_result.h"
#include "features/im/data/im_sdk_providers.h"
#include "features/user_search/data/user_search_repository.h"
#include "im/friendship_manager.h"
#include "im/group_manager.h"
#include "im/im_sdk.h"

#include <exception>
#include <vector>

// The repository keeps references to the two managers and a plain pointer to the user search, and
// owns none of them, so all three have to outlive it.
const Provider<ConversationDisplayRepository> conversationDisplayRepositoryProvider(
    QStringLiteral("conversationDisplayRepository"), [](Ref& ref) {
        im::ImSdk& sdk = ref.read(imSdkProvider);
        return std::make_unique<ConversationDisplayRepository>(
            sdk.groupManager(), sdk.friendshipManager(), &ref.read(userSearchRepositoryProvider));
    });

namespace {

using Resolver = ConversationDisplayNameResolver;

// Code 7 with the text "timeout" gives "7 timeout".
QString failureText(int code, const QString& desc)
{
    return QString::number(code) + u' ' + desc;
}

// Blank text counts as missing: "  " gives nullopt and " Ann " gives "Ann". The callers rely on
// this to let a later source take over.
std::optional<QString> nonEmpty(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// The remark, else the backend name, else the IM nickname, whichever is usable; else the
// fallback even when it is not usable; else the user id.
QString pickDisplayName(const QString& backendName, const QString& fallback, const QString& remark,
                        const QString& imNickname, const QString& userId)
{
    for (const QString* candidate : {&remark, &backendName, &imNickname}) {
        if (Resolver::isUsableName(*candidate, userId)) {
            return candidate->trimmed();
        }
    }
    // A blank fallback is passed over as well, so the result is empty only when the user id itself
    // is.
    return nonEmpty(fallback).value_or(userId);
}

// The order of preference is backend, IM profile, conversation, which is not the order of the
// parameters. An optional that holds blank text is skipped like an unset one, since a backend
// profile can carry an empty URL.
std::optional<QString> pickFaceUrl(const std::optional<QString>& backendAvatar,
                                   const std::optional<QString>& conversationAvatar,
                                   const std::optional<QString>& imAvatar)
{
    for (const auto* candidate : {&backendAvatar, &imAvatar, &conversationAvatar}) {
        if (*candidate) {
            if (auto url = nonEmpty(**candidate)) {
                return url;
            }
        }
    }
    return std::nullopt;
}

// 120 ids with a size of 50 give batches of 50, 50 and 20, as mid() stops at the end of the list.
// No ids give no batches and so no request. The size must be positive, or the loop would never
// advance.
QList<QStringList> batchesOf(const QStringList& ids, int size)
{
    QList<QStringList> batches;
    for (qsizetype start = 0; start < ids.size(); start += size) {
        batches.append(ids.mid(start, size));
    }
    return batches;
}

// The remark of the IM profile, else that of the backend profile.
QString remarkOf(const ConversationPeerProfile* imProfile,
                 const ConversationPeerProfile* backendProfile)
{
    // A null profile means that the source knew nothing of the user. Both fetch methods set
    // friendRemark only for text that is not blank, so a remark that is set here is worth taking.
    if (imProfile && imProfile->friendRemark) {
        return *imProfile->friendRemark;
    }
    if (backendProfile && backendProfile->friendRemark) {
        return *backendProfile->friendRemark;
    }
    return {};
}

// Merges both sources into one profile. Either pointer may be null; with both null the name comes
// from the fallback or the user id, and the picture from the conversation alone.
ConversationPeerProfile combine(const ConversationPeerProfile* imProfile,
                                const ConversationPeerProfile* backendProfile,
                                const QString& fallbackName,
                                const std::optional<QString>& conversationAvatar,
                                const QString& userId)
{
    const QString remark = remarkOf(imProfile, backendProfile);
    ConversationPeerProfile profile;
    profile.displayName =
        pickDisplayName(backendProfile ? backendProfile->displayName : QString(), fallbackName,
                        remark, imProfile ? imProfile->displayName : QString(), userId);
    profile.faceUrl =
        pickFaceUrl(backendProfile ? backendProfile->faceUrl : std::nullopt, conversationAvatar,
                    imProfile ? imProfile->faceUrl : std::nullopt);
    // Without a remark the field stays unset instead of holding an empty string, which keeps the
    // rule the fetch methods follow.
    if (!remark.isEmpty()) {
        profile.friendRemark = remark;
    }
    return profile;
}

} // namespace

// The work list and the results shared by the avatar workers. It has no lock, so the workers have
// to take turns on one thread, switching only where they await.
struct ConversationDisplayRepository::AvatarFetches {
    struct Group {
        QString conversationId;
        QString groupId;
    };
    QList<Group> groups;
    // Index of the first group that no worker has claimed yet.
    qsizetype next = 0;
    QHash<QString, QList<GroupMemberInfo>> members;
};

ConversationDisplayRepository::ConversationDisplayRepository(im::GroupManager& groups,
                                                             im::FriendshipManager& friendship,
                                                             UserSearchRepository* userSearch)
    : m_groups(groups)
    , m_friendship(friendship)
    , m_userSearch(userSearch)
{}

// Asks for one page only, so titles and avatars of a large group rest on the members in that page.
// A failure and a group without members look the same to the callers: both give an empty list.
// Nothing after the await touches the repository, so there is no liveness test here.
QCoro::Task<QList<im::GroupMember>>
ConversationDisplayRepository::fetchFirstMemberPage(QString groupId)
{
    const auto result = co_await awaitImResult(
        m_groups.fetchGroupMembers(groupId, im::MemberFilter::All, QStringLiteral("0")));
    if (!result.ok() || !result.data) {
        AppLogger::w(QStringLiteral("Fetch group members failed: ") +
                     failureText(result.code, result.desc));
        co_return {};
    }
    co_return result.data->members;
}

QCoro::Task<QHash<QString, QString>>
ConversationDisplayRepository::resolveDisplayNames(QList<im::ConversationRecord> conversations,
                                                   QString ownUserId)
{
    QStringList groupIds;
    QHash<QString, QString> conversationOfGroup;
    for (const im::ConversationRecord& conversation : conversations) {
        if (conversation.type != im::ConversationType::Group) {
            continue;
        }
        const QString groupId = conversation.groupID.trimmed();
        // Each group is asked for once. When two records carry the same group id, the first one's
        // conversation id is the one that receives the title.
        if (groupId.isEmpty() || conversationOfGroup.contains(groupId)) {
            continue;
        }
        groupIds.append(groupId);
        conversationOfGroup.insert(groupId, conversation.conversationID);
    }

    // Taken before the first await, while the repository surely exists. The weak pointer and the
    // other locals live in the coroutine's own frame, so they can still be used after the
    // repository is gone.
    const std::weak_ptr<const bool> alive = m_alive;
    QHash<QString, QString> titles;
    QStringList fallback;
    for (const QStringList& batch : batchesOf(groupIds, kGroupInfoBatch)) {
        const auto result = co_await awaitImResult(m_groups.fetchGroupsInfo(batch));
        if (alive.expired()) {
            co_return titles;
        }
        if (!result.ok() || !result.data) {
            AppLogger::w(QStringLiteral("Fetch group profiles failed: ") +
                         failureText(result.code, result.desc));
            // A failed request says nothing about any group in the batch, so the whole batch moves
            // on to titles built from members.
            fallback.append(batch);
            continue;
        }
        for (const im::GroupInfoResult& answer : *result.data) {
            const QString groupId = answer.info.groupID.trimmed();
            // An answer for a group outside the batch is ignored; an unknown id would have no
            // conversation and would store its title under an empty key.
            if (groupId.isEmpty() || !batch.contains(groupId)) {
                continue;
            }
            // A group the service refused to describe has no name to offer; its members may.
            const QString name = answer.info.groupName.trimmed();
            if (answer.resultCode == 0 && Resolver::isUsableName(name, groupId)) {
                titles.insert(conversationOfGroup.value(groupId), name);
            } else if (!fallback.contains(groupId)) {
                fallback.append(groupId);
            }
        }
    }

    for (const QString& groupId : fallback) {
        const QString conversationId = conversationOfGroup.value(groupId);
        // A group may be answered twice, first with a refusal and then with a usable name. It then
        // stands in both lists, and the member request can be saved.
        if (titles.contains(conversationId)) {
            continue;
        }
        // These requests run one after another, unlike the avatar fetches, so many unnamed groups
        // make the whole look-up slower.
        const QList<im::GroupMember> members = co_await fetchFirstMemberPage(groupId);
        if (alive.expired()) {
            co_return titles;
        }
        const QString title = Resolver::buildGroupTitleFromMembers(members, ownUserId).trimmed();
        // A built title has to pass the same test as a group name. If it fails, the conversation
        // is left out of the result.
        if (Resolver::isUsableName(title, groupId)) {
            titles.insert(conversationId, title);
        }
    }
    co_return titles;
}

QCoro::Task<QHash<QString, QList<GroupMemberInfo>>>
ConversationDisplayRepository::resolveGroupAvatars(QList<im::ConversationRecord> conversations)
{
    // Shared ownership keeps the list alive until the last worker and this coroutine have let go
    // of it.
    auto fetches = std::make_shared<AvatarFetches>();
    for (const im::ConversationRecord& conversation : conversations) {
        const QString groupId = conversation.groupID.trimmed();
        if (conversation.type == im::ConversationType::Group && !groupId.isEmpty()) {
            fetches->groups.append({conversation.conversationID, groupId});
        }
    }
    // A few fetches at a time: a list of many groups never floods the service.
    std::vector<QCoro::Task<void>> workers;
    // Ten groups start four workers, two groups start two, and none start none.
    const qsizetype count = std::min<qsizetype>(kConcurrentMemberFetches, fetches->groups.size());
    for (qsizetype i = 0; i < count; ++i) {
        // A QCoro task starts running when it is called, so each worker has sent its first request
        // before the loop below waits for any of them.
        workers.push_back(runAvatarFetches(fetches));
    }
    // The results are complete only when all workers have ended. The order of waiting does not
    // matter, because the others go on while one is awaited.
    for (QCoro::Task<void>& worker : workers) {
        co_await std::move(worker);
    }
    co_return fetches->members;
}

QCoro::Task<void>
ConversationDisplayRepository::runAvatarFetches(std::shared_ptr<AvatarFetches> fetches)
{
    const std::weak_ptr<const bool> alive = m_alive;
    while (fetches->next < fetches->groups.size()) {
        // Testing and advancing the index happen with no await in between, so two workers cannot
        // claim the same group. With six groups the four workers take 0 to 3, the first to finish
        // takes 4 and the next takes 5.
        const AvatarFetches::Group group = fetches->groups.at(fetches->next++);
        const QList<im::GroupMember> members = co_await fetchFirstMemberPage(group.groupId);
        if (alive.expired()) {
            co_return;
        }
        // This also covers a failed fetch. The conversation is left out instead of being given an
        // empty list.
        if (members.isEmpty()) {
            continue;
        }
        QList<GroupMemberInfo> infos;
        for (const im::GroupMember& member : members.mid(0, kAvatarMembers)) {
            infos.append(GroupMemberInfo::fromTimMember(member));
        }
        fetches->members.insert(group.conversationId, infos);
    }
}

// Sends all ids in one request, so the caller has to keep the list within the batch size. Users
// without a remark are absent from the result, and a failure gives an empty one.
QCoro::Task<QHash<QString, QString>>
ConversationDisplayRepository::fetchFriendRemarks(QStringList userIds)
{
    if (userIds.isEmpty()) {
        co_return {};
    }
    const auto result = co_await awaitImResult(m_friendship.fetchFriendsInfo(userIds));
    if (!result.ok() || !result.data) {
        AppLogger::w(QStringLiteral("Fetch friend info failed: ") +
                     failureText(result.code, result.desc));
        co_return {};
    }
    QHash<QString, QString> remarks;
    for (const im::FriendInfoResult& answer : *result.data) {
        const QString userId = answer.friendInfo.userID.trimmed();
        const QString remark = answer.friendInfo.friendRemark.trimmed();
        if (!userId.isEmpty() && !remark.isEmpty()) {
            remarks.insert(userId, remark);
        }
    }
    co_return remarks;
}

QCoro::Task<QHash<QString, ConversationPeerProfile>>
ConversationDisplayRepository::fetchImUserProfiles(QStringList userIds)
{
    const std::weak_ptr<const bool> alive = m_alive;
    QHash<QString, ConversationPeerProfile> profiles;
    for (const QStringList& batch : batchesOf(userIds, kUserBatch)) {
        const auto result = co_await awaitImResult(m_friendship.fetchUsersInfo(batch));
        if (alive.expired()) {
            co_return profiles;
        }
        if (!result.ok() || !result.data) {
            AppLogger::w(QStringLiteral("Fetch user profiles failed: ") +
                         failureText(result.code, result.desc));
            // The remarks of this batch are not asked for either, as they would have no profile to
            // go into. Later batches are still tried.
            continue;
        }
        // If this request fails, the profiles are kept and merely lack a remark.
        const QHash<QString, QString> remarks = co_await fetchFriendRemarks(batch);
        if (alive.expired()) {
            co_return profiles;
        }
        for (const im::UserProfile& user : *result.data) {
            const QString userId = user.userID.trimmed();
            if (userId.isEmpty()) {
                continue;
            }
            ConversationPeerProfile profile;
            profile.displayName = user.nickName.trimmed();
            profile.faceUrl = nonEmpty(user.faceUrl);
            profile.friendRemark = nonEmpty(remarks.value(userId));
            profiles.insert(userId, profile);
        }
    }
    co_return profiles;
}

QCoro::Task<QHash<QString, ConversationPeerProfile>>
ConversationDisplayRepository::fetchBackendUserProfiles(QStringList userIds)
{
    if (!m_userSearch || userIds.isEmpty()) {
        co_return {};
    }
    const std::weak_ptr<const bool> alive = m_alive;
    QHash<QString, ConversationPeerProfile> profiles;
    for (const QStringList& batch : batchesOf(userIds, kUserBatch)) {
        // Declared outside the try block so that it stays empty after an exception: the loop below
        // then adds nothing and the next batch is tried.
        QHash<QString, SearchedUser> users;
        try {
            users = co_await m_userSearch->fetchProfiles(batch);
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("Fetch backend user profiles failed"), error);
        }
        // Placed after the catch so that it covers success and failure alike, before the next
        // round reads m_userSearch again.
        if (alive.expired()) {
            co_return profiles;
        }
        for (auto it = users.cbegin(); it != users.cend(); ++it) {
            ConversationPeerProfile profile;
            profile.displayName = it->displayName.trimmed();
            // The URL may be empty after trimming; pickFaceUrl skips it then.
            profile.faceUrl =
                it->avatarUrl ? std::optional(it->avatarUrl->trimmed()) : std::nullopt;
            profile.friendRemark = nonEmpty(it->remarkName);
            profiles.insert(it.key(), profile);
        }
    }
    co_return profiles;
}

QCoro::Task<QHash<QString, ConversationPeerProfile>>
ConversationDisplayRepository::resolvePeerProfiles(QList<im::ConversationRecord> conversations)
{
    QList<im::ConversationRecord> peers;
    QStringList userIds;
    for (const im::ConversationRecord& conversation : conversations) {
        if (conversation.type != im::ConversationType::C2c) {
            continue;
        }
        // Records stay in this list even when they share a user, while the user's id is requested
        // once. Two conversations with one user thus both receive a profile.
        peers.append(conversation);
        const QString userId = conversation.userID.trimmed();
        if (!userId.isEmpty() && !userIds.contains(userId)) {
            userIds.append(userId);
        }
    }
    if (userIds.isEmpty()) {
        co_return {};
    }
    const std::weak_ptr<const bool> alive = m_alive;
    const auto imProfiles = co_await fetchImUserProfiles(userIds);
    // The backend step reads a member of the repository, so it must not start once the repository
    // is gone. After that step only locals are used, and no further test is needed.
    if (alive.expired()) {
        co_return {};
    }
    const auto backendProfiles = co_await fetchBackendUserProfiles(userIds);
    QHash<QString, ConversationPeerProfile> profiles;
    for (const im::ConversationRecord& conversation : peers) {
        const QString userId = conversation.userID.trimmed();
        if (userId.isEmpty()) {
            continue;
        }
        const auto imProfile = imProfiles.constFind(userId);
        const auto backendProfile = backendProfiles.constFind(userId);
        // Each peer with a user id gets an entry, even when neither source knew the user: the
        // conversation's own title and picture then fill it.
        profiles.insert(
            conversation.conversationID,
            combine(imProfile == imProfiles.cend() ? nullptr : &*imProfile,
                    backendProfile == backendProfiles.cend() ? nullptr : &*backendProfile,
                    Resolver::immediateTitle(conversation), conversation.faceUrl, userId));
    }
    co_return profiles;
}

QCoro::Task<ConversationPeerProfile>
ConversationDisplayRepository::resolvePeerProfileForUser(QString userId)
{
    // The fetched IM profiles are keyed by trimmed id, so an untrimmed one would not be found
    // below.
    userId = userId.trimmed();
    if (userId.isEmpty()) {
        co_return ConversationPeerProfile();
    }
    const QStringList ids(userId);
    const std::weak_ptr<const bool> alive = m_alive;
    const auto imProfiles = co_await fetchImUserProfiles(ids);
    if (alive.expired()) {
        co_return ConversationPeerProfile();
    }
    const auto backendProfiles = co_await fetchBackendUserProfiles(ids);
    const auto imProfile = imProfiles.constFind(userId);
    const auto backendProfile = backendProfiles.constFind(userId);
    // With no conversation at hand the user id serves as the fallback name and there is no third
    // picture. A user unknown to both sources gets a profile named by the id.
    co_return combine(imProfile == imProfiles.cend() ? nullptr : &*imProfile,
                      backendProfile == backendProfiles.cend() ? nullptr : &*backendProfile, userId,
                      std::nullopt, userId);
}
