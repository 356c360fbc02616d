#pragma once

#include "core/router/route_definition.h"
#include "core/router/route_match.h"
#include "core/router/route_page.h"

#include <QList>

class UserProfileArgs;

// The pages of contacts and user profiles, as the detail pane and the routes show them. Pane pages
// are embedded; route pages are not.
namespace contacts_pages {

// The contact picker: the contacts list in select mode, embedded. Its opener pushes it for a
// result: the picked Contact, or none.
RoutePage contactPickerPanePage();
// The contacts list beside the conversation list or in the detail pane, embedded.
RoutePage contactsPanePage();
RoutePage friendRequestsPanePage();
RoutePage blacklistPanePage();
// Keyed by the user, so showing the profile that is open keeps it.
RoutePage userProfilePanePage(const UserProfileArgs& args);

// "/contacts": select mode exactly when the query's "select" is "true".
RoutePage contactsRoutePage(const RouteMatch& match);
// "/user-profile" with a UserProfileArgs extra; anything else gives the empty page.
RoutePage userProfileRoutePage(const RouteMatch& match);

// "/friend-requests", "/contacts", "/user-profile" and "/profile/blacklist", each with its pane
// page; the pane shows "/contacts" as the picker with "?select=true", else as the plain list.
QList<RouteDefinition> routes();

} // namespace contacts_pages
