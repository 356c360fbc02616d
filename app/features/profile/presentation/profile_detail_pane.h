#pragma once

#include <QString>

class ProviderContainer;

// Where the profile branch opens its pages: `child` is the page's route below "/profile"
// ("edit", "account-security", ...). The desktop shell's detail pane is not part of the program
// yet, so embedded pages open on their routes over the shell, like routed ones.
namespace profile_detail_pane {

void open(ProviderContainer& container, const QString& child, bool embedded);
// The page that opened the current one takes its place again (a routed page goes back).
void close(ProviderContainer& container, bool embedded);

} // namespace profile_detail_pane
