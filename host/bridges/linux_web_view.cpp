#include "bridges/linux_web_view.h"

#include "core/platform/plugin_registry.h"

void registerWebViewBridge(PluginRegistrar& registrar)
{
    registrar.publish<WebView>(std::make_unique<LinuxWebView>());
}
