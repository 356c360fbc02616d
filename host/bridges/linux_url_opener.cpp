/*
 * Passes a URL to Qt's desktop services and returns Qt's answer on whether it was opened.
 */
#include "bridges/linux_url_opener.h"

#include "core/platform/plugin_registry.h"

#include <QDesktopServices>

bool LinuxUrlOpener::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

void registerUrlOpenerBridge(PluginRegistrar& registrar)
{
    registrar.publish<UrlOpener>(std::make_unique<LinuxUrlOpener>());
}
