#pragma once

#include <QString>

namespace localserver {

class ServerContext;
class UserStore;

namespace im {
class ImAdmin;
}

// Keeps the IM service in step with the backend's contacts (friend records with remarks,
// blacklists) and sends the backend's own contact messages through its administrator interface,
// which marks them as the service's. Runs after the backend's change has been committed: a
// failure here is logged and leaves the backend's answer standing.
class ImContactsMirror {
public:
    explicit ImContactsMirror(ServerContext& context);

    // Finds the IM service; without one every call does nothing.
    void start();

    void friendshipAdded(const QString& a, const QString& b);
    void friendshipRemoved(const QString& a, const QString& b);
    void remarkChanged(const QString& owner, const QString& friendId, const QString& remark);
    void blacklistChanged(const QString& owner, const QString& blocked, bool on);

    // "varmesh.friend_request_created" to the addressee's connected clients only, not counted
    // as unread and kept out of every conversation.
    void sendFriendRequestCreated(const QString& requestId, const QString& requesterId,
                                  const QString& addresseeId);
    // "varmesh.friend_accepted" from the accepting user to the requester, stored in their
    // one-to-one conversation.
    void sendFriendAccepted(const QString& requestId, const QString& accepterId,
                            const QString& requesterId);

private:
    // The user's IM account with the backend's display name and avatar.
    bool ensureAccount(const QString& userId);
    void sendCustom(const QString& from, const QString& to, const QJsonObject& data,
                    bool onlineOnly);

    ServerContext& m_context;
    UserStore* m_users = nullptr;
    im::ImAdmin* m_admin = nullptr;
};

} // namespace localserver
