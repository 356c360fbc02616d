#pragma once

#include "core/state/provider.h"
#include "features/conversation/models/group_member_info.h"
#include "features/messages/models/conversation_peer_profile.h"
#include "im/conversation_record.h"
#include "im/group_records.h"
#include "im/user_records.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

namespace im {
class FriendshipManager;
class GroupManager;
} // namespace im
class UserSearchRepository;

// The look-ups behind conversation titles, peer profiles and group avatars: the IM service's
// groups, members, user profiles and friend remarks, and the backend's user profiles. Each
// failure is logged and only leaves out what it would have given. Keeps no state; a look-up still
// under way when the repository goes gives what it found so far.
class ConversationDisplayRepository final {
public:
    // Group information is asked for this many groups at a time.
    static constexpr int kGroupInfoBatch = 50;
    // User profiles are asked for this many users at a time, of the IM service and the backend.
    static constexpr int kUserBatch = 100;
    // Member lists fetched at the same time for the group avatars.
    static constexpr int kConcurrentMemberFetches = 4;
    // Group avatars keep this many members.
    static constexpr int kAvatarMembers = 4;

    // Without `userSearch` every backend step gives nothing.
    ConversationDisplayRepository(im::GroupManager& groups, im::FriendshipManager& friendship,
                                  UserSearchRepository* userSearch);

    // Titles by conversation id for the given group conversations whose show name is not usable:
    // the group's usable IM name, else a title made of its first members.
    QCoro::Task<QHash<QString, QString>>
    resolveDisplayNames(QList<im::ConversationRecord> conversations, QString ownUserId);

    // The first four members by conversation id of the given group conversations; groups without
    // members are left out.
    QCoro::Task<QHash<QString, QList<GroupMemberInfo>>>
    resolveGroupAvatars(QList<im::ConversationRecord> conversations);

    // Profiles by conversation id of the given one-to-one conversations.
    QCoro::Task<QHash<QString, ConversationPeerProfile>>
    resolvePeerProfiles(QList<im::ConversationRecord> conversations);

    // One user's profile; an empty id gives an empty profile.
    QCoro::Task<ConversationPeerProfile> resolvePeerProfileForUser(QString userId);

private:
    struct AvatarFetches;

    QCoro::Task<QList<im::GroupMember>> fetchFirstMemberPage(QString groupId);
    QCoro::Task<void> runAvatarFetches(std::shared_ptr<AvatarFetches> fetches);
    QCoro::Task<QHash<QString, ConversationPeerProfile>> fetchImUserProfiles(QStringList userIds);
    QCoro::Task<QHash<QString, QString>> fetchFriendRemarks(QStringList userIds);
    QCoro::Task<QHash<QString, ConversationPeerProfile>>
    fetchBackendUserProfiles(QStringList userIds);

    im::GroupManager& m_groups;
    im::FriendshipManager& m_friendship;
    UserSearchRepository* m_userSearch;
    // Expires with the repository: a look-up that resumes after it stops there.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

extern const Provider<ConversationDisplayRepository> conversationDisplayRepositoryProvider;
