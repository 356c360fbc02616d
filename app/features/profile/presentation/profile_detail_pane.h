#pragma once

#include <QString>

class ProviderContainer;

// Where the profile branch opens its pages: `child` is the page's route below "/profile"
// ("edit", "account-security", ...) or a location of its own ("/favorites"). An embedded entry
// replaces what the desktop shell's detail pane shows with the route's page, embedded; a routed
// one, or one whose page has no route yet, opens on its route over the shell.
namespace profile_detail_pane {

void open(ProviderContainer& container, const QString& child, bool embedded);
// The page that opened the current one takes its place again: in the detail pane the page of
// the route's parent (none for the profile page itself), otherwise the route goes back.
void close(ProviderContainer& container, bool embedded);

} // namespace profile_detail_pane
