#pragma once

#include <QString>

namespace localserver {

class ContactsStore;
class ImContactsMirror;

// The demo users' contacts on a new database: 王小明 is friends with Анна (with a remark) and
// with Emily; Анна has blocked Emily, who has nonetheless sent Анна a friend request that waits
// for an answer.
class ContactsSeed {
public:
    ContactsSeed() = delete;

    static void seed(ContactsStore& store, ImContactsMirror& mirror, const QString& now);
};

} // namespace localserver
