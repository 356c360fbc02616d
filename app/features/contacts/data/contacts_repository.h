#pragma once

#include "core/network/app_api_client.h"
#include "core/state/provider.h"
#include "features/contacts/models/contact.h"
#include "features/contacts/models/friend_request.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class TokenStorage;

// The backend client of contacts: the friend list, incoming friend requests, sending and deciding
// a request, deleting a friend, a friend's remark and the blacklist. Keeps no state and maps no
// error: ApiException, decoding failures and the client's other failures reach the caller. Every
// call carries the stored access token, or goes without the bearer header when none is stored.
// Lists are read page after page as long as the backend's "total" promises more, up to
// kMaxPages pages; an unreadable entry is left out, an unreadable page fails the call.
class ContactsRepository final {
public:
    static constexpr int kPageSize = 100;
    static constexpr int kMaxPages = 100;

    ContactsRepository(AppApiClient& api, TokenStorage& tokens);

    QCoro::Task<QList<Contact>> fetchContacts();
    // The pending requests addressed to the signed-in user.
    QCoro::Task<QList<FriendRequest>> fetchIncomingRequests();
    // "message" goes out unchanged, and only when it is not empty.
    QCoro::Task<FriendRequest> sendFriendRequest(QString targetUserId, QString message);
    QCoro::Task<FriendRequest> decideFriendRequest(QString requestId, bool accept);
    // The backend's "deleted"; false when it leaves it out.
    QCoro::Task<bool> deleteFriend(QString userId);
    // Sends the remark trimmed; an empty one clears it.
    QCoro::Task<void> updateFriendRemark(QString userId, QString remark);
    QCoro::Task<QList<Contact>> fetchBlacklist();
    // The backend's "updated"; false when it leaves it out.
    QCoro::Task<bool> addToBlacklist(QString userId);
    QCoro::Task<bool> removeFromBlacklist(QString userId);

    // `prefix` + "/" + the id percent-encoded as one path segment.
    static QString idPath(const QString& prefix, const QString& id);

private:
    // The stored access token, or an empty text.
    QCoro::Task<QString> getAccessToken();
    QCoro::Task<QList<Contact>> fetchContactList(QString path, QString entryKind);

    AppApiClient& m_api;
    TokenStorage& m_tokens;
};

extern const Provider<ContactsRepository> contactsRepositoryProvider;
