/*
 * Describes each contacts screen as a QML file, the properties it starts with and a key that tells
 * one page from another. The same QML file serves both the detail pane and the router, and the
 * "embedded" property tells it which of them it is in. The table in routes pairs a route builder
 * with a pane builder for each path, so a change to one often needs its counterpart changed too.
 */
#include "features/contacts/presentation/contacts_pages.h"

#include "core/router/route_definition.h"
#include "features/contacts/models/user_profile_args.h"

namespace contacts_pages {

namespace {

const QString kEmbedded = QStringLiteral("embedded");

RoutePage userProfilePage(const UserProfileArgs& args, bool embedded, const QString& key)
{
    return RoutePage{RouteDefinition::qmlFile("Contacts/UserProfilePage.qml"),
                     {{QStringLiteral("args"), QVariant::fromValue(args)}, {kEmbedded, embedded}},
                     key};
}

} // namespace

RoutePage contactPickerPanePage()
{
    // Shares its QML file with contactsPanePage, so the separate key is what tells the picker from
    // the plain list.
    return RoutePage{RouteDefinition::qmlFile("Contacts/ContactsPage.qml"),
                     {{QStringLiteral("selectMode"), true}, {kEmbedded, true}},
                     QStringLiteral("contact_picker")};
}

RoutePage contactsPanePage()
{
    return RoutePage{RouteDefinition::qmlFile("Contacts/ContactsPage.qml"),
                     {{kEmbedded, true}},
                     QStringLiteral("contacts")};
}

RoutePage friendRequestsPanePage()
{
    return RoutePage{RouteDefinition::qmlFile("Contacts/FriendRequestsPage.qml"),
                     {{kEmbedded, true}},
                     QStringLiteral("friend_requests")};
}

RoutePage blacklistPanePage()
{
    // The route's key, so the profile pages that open it find their way back from it.
    return RoutePage{RouteDefinition::qmlFile("Contacts/BlacklistPage.qml"),
                     {{kEmbedded, true}},
                     QStringLiteral("/profile/blacklist")};
}

RoutePage userProfilePanePage(const UserProfileArgs& args)
{
    // User "42" gets the key "user_profile_42", so another user's profile counts as a different
    // page.
    return userProfilePage(args, true, QStringLiteral("user_profile_") + args.userId);
}

RoutePage contactsRoutePage(const RouteMatch& match)
{
    // The comparison is exact: "True" or "1" gives the plain list.
    const bool select = match.queryValue(QStringLiteral("select")) == QLatin1String("true");
    // The key is built from the decision, not copied from the location, so "/contacts?select=1"
    // still gets the key "/contacts".
    return RoutePage{RouteDefinition::qmlFile("Contacts/ContactsPage.qml"),
                     {{QStringLiteral("selectMode"), select}, {kEmbedded, false}},
                     select ? QStringLiteral("/contacts?select=true")
                            : QStringLiteral("/contacts")};
}

RoutePage userProfileRoutePage(const RouteMatch& match)
{
    // Checked before value() is called, because a variant of an unrelated type would yield default
    // arguments with no user id.
    if (match.extra.metaType() != QMetaType::fromType<UserProfileArgs>()) {
        return RouteDefinition::emptyPage(match.location);
    }
    const auto args = match.extra.value<UserProfileArgs>();
    // For the location "/user-profile" and user "42" the key is "/user-profile/42"; without the
    // id, two users' profiles at that location would share one key.
    return userProfilePage(args, false, match.location + u'/' + args.userId);
}

QList<RouteDefinition> routes()
{
    // Adapts a builder without parameters to the table's signature. The function pointer is
    // captured by value, so the returned lambda stays valid after routes returns.
    const auto pane = [](RoutePage (*build)()) {
        return [build](const RouteMatch&) { return build(); };
    };
    return {
        {QStringLiteral("/friend-requests"),
         -1,
         {},
         RouteDefinition::plainPage(RouteDefinition::qmlFile("Contacts/FriendRequestsPage.qml")),
         pane(friendRequestsPanePage)},
        {QStringLiteral("/contacts"),
         -1,
         {},
         contactsRoutePage,
         [](const RouteMatch& match) {
             // Must stay the same test as in contactsRoutePage, or pane and router would disagree
             // on whether a link opens the picker.
             return match.queryValue(QStringLiteral("select")) == QLatin1String("true")
                        ? contactPickerPanePage()
                        : contactsPanePage();
         }},
        {QStringLiteral("/user-profile"),
         -1,
         {},
         userProfileRoutePage,
         RouteDefinition::pageOf<UserProfileArgs>(userProfilePanePage)},
        {QStringLiteral("/profile/blacklist"), -1, QStringLiteral("/profile"),
         RouteDefinition::plainPage(RouteDefinition::qmlFile("Contacts/BlacklistPage.qml")),
         pane(blacklistPanePage)},
    };
}

} // namespace contacts_pages
