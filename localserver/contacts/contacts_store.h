#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace localserver {

class Database;

// The SQL of the contacts area: friendships (one row per side, each with its owner's remark),
// friend requests and directional blacklist rows. Every query names its owner, so a caller only
// ever reads its own side. Times are ISO texts of the server's clock.
class ContactsStore {
public:
    // Another user as an owner lists them: a friend, or a blocked user.
    struct ListedUser {
        QString id;
        QString displayName;
        QString avatarUrl;
        QString phone;
        // The owner's remark; empty when there is none or the user is not a friend.
        QString remark;
        bool isFriend = false;
        // The owner has blocked this user.
        bool isBlocked = false;
        // Of the friendship or of the blacklist row, whichever the list is about.
        QString createdAt;
        QString updatedAt;
    };

    struct FriendRequest {
        QString id;
        QString requesterId;
        QString addresseeId;
        std::optional<QString> message;
        QString status;
        QString createdAt;
        QString updatedAt;
        std::optional<QString> decidedAt;
    };

    static constexpr auto kPending = "pending";
    static constexpr auto kAccepted = "accepted";
    static constexpr auto kRejected = "rejected";

    explicit ContactsStore(Database& database);

    bool areFriends(const QString& owner, const QString& other);
    std::optional<QString> remark(const QString& owner, const QString& friendId);
    // Ordered by the owner's preferred name (remark, else display name, else id), ties by id.
    QList<ListedUser> friends(const QString& owner, int limit, int offset);
    qint64 friendCount(const QString& owner);
    // Both sides, without remarks; false when they were friends already.
    bool addFriendship(const QString& a, const QString& b, const QString& now);
    // Both sides with their remarks; false when they were not friends.
    bool removeFriendship(const QString& a, const QString& b);
    // False when the two are not friends.
    bool setRemark(const QString& owner, const QString& friendId, const QString& remark,
                   const QString& now);

    void insertRequest(const FriendRequest& request);
    std::optional<FriendRequest> request(const QString& id);
    std::optional<FriendRequest> pendingRequest(const QString& requester, const QString& addressee);
    // Moves a pending request to `status`; false when it was no longer pending.
    bool decide(const QString& id, const QString& status, const QString& now);
    // Newest first; `status` empty for every status. Pending requests from users the addressee
    // has blocked are left out, whenever they were sent.
    QList<FriendRequest> incoming(const QString& addressee, const QString& status, int limit,
                                  int offset);
    qint64 incomingCount(const QString& addressee, const QString& status);
    // The requests `requester` sent `addressee` at or after the ISO time `since`, whatever became
    // of them.
    int requestsSince(const QString& requester, const QString& addressee, const QString& since);

    bool isBlocked(const QString& owner, const QString& blocked);
    // False when nothing changed.
    bool block(const QString& owner, const QString& blocked, const QString& now);
    bool unblock(const QString& owner, const QString& blocked);
    // Newest first.
    QList<ListedUser> blacklist(const QString& owner, int limit, int offset);
    qint64 blacklistCount(const QString& owner);

private:
    QList<ListedUser> listedUsers(const QString& sql, const QVariantList& parameters);
    QList<FriendRequest> requests(const QString& sql, const QVariantList& parameters);

    Database& m_database;
};

} // namespace localserver
