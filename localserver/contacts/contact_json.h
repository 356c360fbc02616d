#pragma once

#include "localserver/contacts/contacts_store.h"

#include <QJsonObject>

namespace localserver {

struct UserRecord;

// The contact objects of the API as one caller sees them. A phone number shows only to the user
// itself and to friends; an empty avatar URL is left out.
class ContactJson {
public:
    ContactJson() = delete;

    // A friend or a blocked user: "id", "display_name", "remark_name", "phone", "avatar_url",
    // "is_blacklisted", "created_at", "updated_at".
    static QJsonObject contact(const ContactsStore::ListedUser& user);
    // A side of a friend request: "id", "display_name", "avatar_url", "phone".
    static QJsonObject requestUser(const UserRecord& user, bool phoneVisible);
    static QJsonObject friendRequest(const ContactsStore::FriendRequest& request,
                                     const QJsonObject& requester, const QJsonObject& addressee);
    // A user found by id: "id", "display_name", "remark_name", "phone", "avatar_url",
    // "is_friend".
    static QJsonObject searchedUser(const UserRecord& user, const std::optional<QString>& remark,
                                    bool phoneVisible);
};

} // namespace localserver
