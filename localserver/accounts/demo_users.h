#pragma once

#include <QList>
#include <QString>

namespace localserver {

struct AccountServices;

// The three demo users seeded on a new database: a Chinese, a Russian and an English speaker,
// one per supported country code, all with the password of the setting "demo_password"
// (default "Varmesh123"). localserver/DEMO_USERS.md lists them.
class DemoUsers {
public:
    struct Entry {
        QString id;
        QString phone;
        QString displayName;
        QString language;
        QString gender;
        QString country;
        QString bio;
    };

    static constexpr const char* kDefaultPassword = "Varmesh123";

    static QList<Entry> entries();
    static void seed(AccountServices& services);
};

} // namespace localserver
