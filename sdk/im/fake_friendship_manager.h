/*
 * Declares the in-memory implementation of FriendshipManager, which reads users, friends and
 * listeners from a shared FakeImState.
 */
#pragma once

#include "im/fake_im_state.h"
#include "im/friendship_manager.h"

namespace im {

class FakeFriendshipManager : public FriendshipManager {
public:
    explicit FakeFriendshipManager(FakeImState& state);

    QFuture<ImResult<QList<UserProfile>>> fetchUsersInfo(const QStringList& userIds) override;
    QFuture<ImResult<QList<FriendInfoResult>>>
    fetchFriendsInfo(const QStringList& userIds) override;

    void addFriendshipListener(FriendshipListener* listener) override;
    void removeFriendshipListener(FriendshipListener* listener) override;

private:
    // Not owned; the state has to outlive this manager.
    FakeImState& m_state;
};

} // namespace im
