#pragma once

#include "core/state/provider.h"

#include <QString>

class UrlOpener;

// Opens a release's store page with the system's URL opener. Only web addresses (http and
// https) are opened: the address comes from the backend, and any other scheme could start an
// arbitrary local handler.
class AppUpdateInstaller final {
public:
    explicit AppUpdateInstaller(UrlOpener* opener);

    // False for a text that is no URI, has no scheme or not a web scheme, when there is no
    // opener, or when the opener refuses or fails (logged).
    bool openStore(const QString& url) const;

private:
    UrlOpener* m_opener;
};

extern const Provider<AppUpdateInstaller> appUpdateInstallerProvider;
