/*
 * Answers user and friend lookups from the maps in FakeImState, after enter has had the chance to
 * fail the call. The two lookups treat unknown ids differently: the user lookup drops them, while
 * the friend lookup returns an entry for each id.
 */
#include "im/fake_friendship_manager.h"

#include "im/im_codes.h"

namespace im {

FakeFriendshipManager::FakeFriendshipManager(FakeImState& state)
    : m_state(state)
{}

QFuture<ImResult<QList<UserProfile>>>
FakeFriendshipManager::fetchUsersInfo(const QStringList& userIds)
{
    if (auto failure = m_state.enter(QStringLiteral("fetchUsersInfo"))) {
        return fakeFailure<QList<UserProfile>>(*failure);
    }
    // The whole request is refused when it is too long; it is not cut down to the limit.
    if (userIds.size() > kMaxUsersInfoIds) {
        return fakeAnswer(ImResult<QList<UserProfile>>::failure(
            code::kInvalidParameter, QStringLiteral("at most 100 users at a time")));
    }
    QList<UserProfile> profiles;
    for (const auto& userId : userIds) {
        // Unknown ids are skipped, so the answer can be shorter than the request. Match profiles
        // by userID, not by position.
        if (const auto it = m_state.users.constFind(userId); it != m_state.users.constEnd()) {
            profiles.append(*it);
        }
    }
    return fakeAnswer(ImResult<QList<UserProfile>>::success(profiles));
}

QFuture<ImResult<QList<FriendInfoResult>>>
FakeFriendshipManager::fetchFriendsInfo(const QStringList& userIds)
{
    if (auto failure = m_state.enter(QStringLiteral("fetchFriendsInfo"))) {
        return fakeFailure<QList<FriendInfoResult>>(*failure);
    }
    if (userIds.size() > kMaxUsersInfoIds) {
        return fakeAnswer(ImResult<QList<FriendInfoResult>>::failure(
            code::kInvalidParameter, QStringLiteral("at most 100 users at a time")));
    }
    QList<FriendInfoResult> results;
    for (const auto& userId : userIds) {
        // One result per id in request order, so here positions do match the request.
        FriendInfoResult result;
        result.userID = userId;
        if (const auto it = m_state.friends.constFind(userId); it != m_state.friends.constEnd()) {
            result.friendInfo = *it;
        } else {
            // A non-zero code marks someone who is not a friend, while the overall answer still
            // succeeds. The profile is filled in when the user is known and is a default one
            // otherwise, so the id is set separately.
            result.resultCode = 1;
            result.friendInfo.userID = userId;
            result.friendInfo.userProfile = m_state.users.value(userId);
        }
        results.append(result);
    }
    return fakeAnswer(ImResult<QList<FriendInfoResult>>::success(results));
}

void FakeFriendshipManager::addFriendshipListener(FriendshipListener* listener)
{
    m_state.friendshipListeners.add(listener);
}

void FakeFriendshipManager::removeFriendshipListener(FriendshipListener* listener)
{
    m_state.friendshipListeners.remove(listener);
}

} // namespace im
