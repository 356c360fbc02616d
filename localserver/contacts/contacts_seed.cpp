/*
 * Writes the demo contacts to the store and repeats friendships and the remark to the IM mirror,
 * so that both sides agree. Friendships must come first, because setRemark only updates an
 * existing row.
 */
#include "localserver/contacts/contacts_seed.h"

#include "localserver/contacts/contacts_store.h"
#include "localserver/contacts/im_contacts_mirror.h"

namespace localserver {

namespace {

// These ids must already be in users, which the contact tables reference.
const QString kWang = QStringLiteral("u1000001");
const QString kAnna = QStringLiteral("u1000002");
const QString kEmily = QStringLiteral("u1000003");

} // namespace

void ContactsSeed::seed(ContactsStore& store, ImContactsMirror& mirror, const QString& now)
{
    for (const auto& [a, b] : {std::pair{kWang, kAnna}, std::pair{kWang, kEmily}}) {
        store.addFriendship(a, b, now);
        mirror.friendshipAdded(a, b);
    }
    const QString remark = QStringLiteral("安娜");
    store.setRemark(kWang, kAnna, remark, now);
    mirror.remarkChanged(kWang, kAnna, remark);

    // Goes to the store alone. decidedAt stays unset because the request is still pending.
    ContactsStore::FriendRequest request;
    request.id = QStringLiteral("fr_demo_emily_anna");
    request.requesterId = kEmily;
    request.addresseeId = kAnna;
    request.message = QStringLiteral("Hi Anna! Shall we practise Russian and English together?");
    request.status = QString::fromLatin1(ContactsStore::kPending);
    request.createdAt = now;
    request.updatedAt = now;
    store.insertRequest(request);
}

} // namespace localserver
