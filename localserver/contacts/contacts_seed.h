#pragma once

#include <QString>

namespace localserver {

class ContactsStore;
class ImContactsMirror;

// The demo users' contacts on a new database: 王小明 is friends with Анна (with a remark) and
// with Emily, and Emily's friend request to Анна waits for an answer. Nobody is blocked, so any
// demo user can write to any other.
class ContactsSeed {
public:
    ContactsSeed() = delete;

    static void seed(ContactsStore& store, ImContactsMirror& mirror, const QString& now);
};

} // namespace localserver
