#pragma once

#include "localserver/im/op_router.h"

#include <QString>

#include <optional>

namespace localserver::im {

class ConversationRows;
class ImCore;

// Profiles, friendships, remarks and blacklists: the users' lookups and the changes that tell
// friends (friend-information events) and conversation owners (show name and face).
class ProfileService {
public:
    ProfileService(ImCore& core, ConversationRows& rows);

    void registerOps(OpRouter& router);

    // Each runs inside the caller's transaction.
    void changeProfile(const QString& userId, const std::optional<QString>& nickName,
                       const std::optional<QString>& faceUrl);
    void setFriendship(const QString& a, const QString& b, const QString& remarkOfA,
                       const QString& remarkOfB);
    void removeFriendship(const QString& a, const QString& b);
    // False when the two are not friends.
    bool setRemark(const QString& owner, const QString& friendId, const QString& remark);

    static constexpr int kMaxNickNameLength = 256;
    static constexpr int kMaxUrlLength = 4096;
    static constexpr int kMaxRemarkLength = 256;

private:
    OpResult fetchUsersInfo(ImSession& session, ::im::JsonReader& params);
    OpResult fetchFriendsInfo(ImSession& session, ::im::JsonReader& params);
    OpResult updateSelfProfile(ImSession& session, ::im::JsonReader& params);
    // friendInfoChanged to the owner, and the owner's row with the friend when there is one.
    void tellOwner(const QString& owner, const QString& friendId, const QString& remark);

    ImCore& m_core;
    ConversationRows& m_rows;
};

} // namespace localserver::im
