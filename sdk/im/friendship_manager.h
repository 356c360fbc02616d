#pragma once

#include "im/im_result.h"
#include "im/listeners.h"
#include "im/user_records.h"

#include <QFuture>
#include <QList>
#include <QStringList>

namespace im {

inline constexpr int kMaxUsersInfoIds = 100;

class FriendshipManager {
public:
    virtual ~FriendshipManager() = default;

    // Unknown ids are left out; more than 100 ids fail with 90003.
    virtual QFuture<ImResult<QList<UserProfile>>> fetchUsersInfo(const QStringList& userIds) = 0;
    // One result per id, with the viewer's remark for each friend.
    virtual QFuture<ImResult<QList<FriendInfoResult>>>
    fetchFriendsInfo(const QStringList& userIds) = 0;

    virtual void addFriendshipListener(FriendshipListener* listener) = 0;
    virtual void removeFriendshipListener(FriendshipListener* listener) = 0;
};

} // namespace im
