#pragma once

#include "core/state/provider.h"

#include <QList>
#include <QString>

#include <functional>

// What other areas do once the user has read a chat, before the IM service is told: the
// conversation list drops the chat's unread count and its manual unread mark. The handle is made
// where the program is composed, so that the chat knows nothing of the areas that list it.
class ChatReadFollowers final {
public:
    using Follower = std::function<void(const QString& conversationId)>;

    void add(Follower follower);
    const QList<Follower>& followers() const { return m_followers; }

private:
    QList<Follower> m_followers;
};

extern const Provider<ChatReadFollowers> chatReadFollowersProvider;
