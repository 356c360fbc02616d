#pragma once

#include "im/group_records.h"
#include "im/im_result.h"
#include "im/message_record.h"
#include "im/send_options.h"
#include "im/user_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace localserver::im {

class ConversationRows;
class GroupService;
class ImCore;
class MessageDelivery;
class ProfileService;
class SessionService;
class UserSigCodec;

// The administrator's side of the IM service: what the backend areas of this server call
// in-process (signatures, mirrored profiles and contacts, the backend's own messages) and what
// tests and developers reach over the WebSocket after an administrator login. Policy checks of
// user sends do not apply here.
class ImAdmin {
public:
    // The account the backend's own messages (group to-do events) come from.
    static constexpr auto kSystemAccount = "@system";

    struct IssuedSig {
        qint64 appId = 0;
        QString userId;
        QString userSig;
        qint64 expiresIn = 0;
        qint64 expiresAt = 0;
    };

    struct Injection {
        // A user id, or kSystemAccount.
        QString from;
        // Exactly one of these.
        QString toUser;
        QString toGroup;
        // The element, at-list and flags to send; ids and times are the service's.
        ::im::MessageRecord message;
        std::optional<QString> cloudCustomData;
        ::im::SendOptions options;
    };

    struct Policy {
        std::optional<bool> friendsOnly;
        std::optional<qint64> recallLimitSeconds;
        std::optional<int> memberPageSize;
    };

    ImAdmin(ImCore& core, const UserSigCodec& codec, SessionService& sessions,
            ProfileService& profiles, GroupService& groups, MessageDelivery& delivery,
            ConversationRows& rows);

    qint64 appId() const;
    // A signature for the user (whose account is made when missing); ttl 0 takes the setting.
    ::im::ImResult<IssuedSig> issueUserSig(const QString& userId, qint64 ttlSeconds = 0);
    // Tells the user's sessions and closes them; answers how many there were.
    int expireUserSig(const QString& userId);
    int kickUser(const QString& userId);

    ::im::ImResult<void> importUsers(const QList<::im::UserProfile>& users);
    ::im::ImResult<void> setProfile(const QString& userId, const std::optional<QString>& nickName,
                                    const std::optional<QString>& faceUrl);
    ::im::ImResult<void> setFriendship(const QString& a, const QString& b,
                                       const QString& remarkOfA = {},
                                       const QString& remarkOfB = {});
    ::im::ImResult<void> removeFriendship(const QString& a, const QString& b);
    ::im::ImResult<void> setRemark(const QString& owner, const QString& friendId,
                                   const QString& remark);
    ::im::ImResult<void> setBlacklist(const QString& owner, const QString& blocked, bool on);

    // Answers the new message's server id (empty for online-only messages, which have none
    // stored).
    ::im::ImResult<QString> injectMessage(const Injection& injection);
    // The messages injected since the start or the last reset, oldest first (at most 500).
    QList<::im::MessageRecord> injectedMessages() const { return m_injected; }

    ::im::ImResult<QString> createGroup(const QString& ownerId,
                                        const ::im::CreateGroupParams& params);
    ::im::ImResult<QList<::im::MemberOperationResult>> addMembers(const QString& groupId,
                                                                  const QStringList& userIds);
    ::im::ImResult<void> setNameCard(const QString& groupId, const QString& userId,
                                     const QString& nameCard);
    ::im::ImResult<void> deleteConversation(const QString& userId, const QString& conversationID);

    void setPolicy(const Policy& policy);
    void setClockOffset(qint64 offsetSeconds);
    // Empties the IM service's data and ends every user session.
    void reset();

private:
    ::im::ImResult<void> checkUserId(const QString& userId) const;

    ImCore& m_core;
    const UserSigCodec& m_codec;
    SessionService& m_sessions;
    ProfileService& m_profiles;
    GroupService& m_groups;
    MessageDelivery& m_delivery;
    ConversationRows& m_rows;
    QList<::im::MessageRecord> m_injected;
};

} // namespace localserver::im
