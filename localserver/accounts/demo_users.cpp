/*
 * Holds a fixed list of sample accounts and writes them to the user store, so that a new database
 * has people to sign in as. seed walks entries, turns each into a UserRecord with a hashed
 * password and creates it. It makes no check for existing records, so it belongs on a database
 * without these users.
 */
#include "localserver/accounts/demo_users.h"

#include "localserver/accounts/account_services.h"
#include "localserver/core/server_context.h"

namespace localserver {

QList<DemoUsers::Entry> DemoUsers::entries()
{
    // The fields are filled by position and are all QString, so two swapped texts would still
    // compile; keep the order of Entry.
    return {
        {QStringLiteral("u1000001"), QStringLiteral("+8613800138001"), QStringLiteral("王小明"),
         QStringLiteral("zh"), QStringLiteral("male"), QStringLiteral("中国"),
         QStringLiteral("你好！我在学俄语和英语。")},
        {QStringLiteral("u1000002"), QStringLiteral("+79161234567"),
         QStringLiteral("Анна Смирнова"), QStringLiteral("ru"), QStringLiteral("female"),
         QStringLiteral("Россия"), QStringLiteral("Привет! Учу китайский язык.")},
        {QStringLiteral("u1000003"), QStringLiteral("+12025550123"), QStringLiteral("Emily Carter"),
         QStringLiteral("en"), QStringLiteral("female"), QStringLiteral("United States"),
         QStringLiteral("Hi! Learning Chinese and Russian.")},
    };
}

void DemoUsers::seed(AccountServices& services)
{
    const QString password = services.context.settings().text(QStringLiteral("demo_password"),
                                                              QLatin1String(kDefaultPassword));
    for (const Entry& entry : entries()) {
        UserRecord user;
        user.id = entry.id;
        user.phone = entry.phone;
        // Hashed inside the loop, so each user gets a salt of their own although the password is
        // shared.
        user.passwordHash = services.hasher.hash(password);
        user.displayName = entry.displayName;
        user.gender = entry.gender;
        user.country = entry.country;
        user.bio = entry.bio;
        user.locale = entry.language;
        user.translationTargetLanguage = entry.language;
        services.users.create(user);
    }
}

} // namespace localserver
