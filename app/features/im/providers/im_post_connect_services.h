#pragma once

#include "core/state/provider.h"
#include "features/im/models/friend_profile_change.h"

#include <QCoroTask>
#include <QList>

#include <functional>

// The services a live IM connection starts that belong to other areas. The factory of
// `imPostConnectServicesProvider` is where the application composes them:
// - initializers run after the push listener is added, awaited one after the other in the order
//   they were added (the in-app notifications, then the friend-request notifications); a failure
//   skips the rest. Each runs after every connection, so it must be safe to repeat.
// - friend-profile sinks get every friend whose name, avatar or remark changed while connected
//   (the peer profiles of one-to-one conversations, the group avatars' members).
class ImPostConnectServices final {
public:
    using Initializer = std::function<QCoro::Task<void>()>;
    using FriendProfileSink = std::function<void(const FriendProfileChange&)>;

    void addInitializer(Initializer initializer);
    void addFriendProfileSink(FriendProfileSink sink);

    const QList<Initializer>& initializers() const { return m_initializers; }
    const QList<FriendProfileSink>& friendProfileSinks() const { return m_friendProfileSinks; }

private:
    QList<Initializer> m_initializers;
    QList<FriendProfileSink> m_friendProfileSinks;
};

extern const Provider<ImPostConnectServices> imPostConnectServicesProvider;
