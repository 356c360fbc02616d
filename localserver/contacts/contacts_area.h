#pragma once

#include "localserver/contacts/blacklist_endpoints.h"
#include "localserver/contacts/contacts_store.h"
#include "localserver/contacts/friend_request_endpoints.h"
#include "localserver/contacts/friends_endpoints.h"
#include "localserver/contacts/im_contacts_mirror.h"
#include "localserver/contacts/user_profiles_endpoints.h"
#include "localserver/core/endpoints.h"

namespace localserver {

// Friends and remarks, friend requests, the blacklist and users' profiles as a caller sees them.
// Every change is mirrored into the IM service (ImContactsMirror), whose friend records and send
// refusals follow the backend's.
class ContactsArea : public Endpoints {
public:
    explicit ContactsArea(ServerContext& context);

    QString area() const override { return QStringLiteral("contacts"); }
    QList<Migration> migrations() const override;
    void start() override;
    void registerRoutes(ApiRouter& router) override;
    void seed() override;
    void resetState() override;

private:
    ServerContext& m_context;
    ContactsStore m_store;
    ImContactsMirror m_mirror;
    FriendsEndpoints m_friends;
    FriendRequestEndpoints m_requests;
    BlacklistEndpoints m_blacklist;
    UserProfilesEndpoints m_profiles;
};

} // namespace localserver
