#pragma once

#include "core/platform/url_opener.h"

class PluginRegistrar;

// Hands URLs to the desktop's handler for their scheme (xdg-open and friends).
class LinuxUrlOpener final : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override;
};

// Publishes the URL opener under UrlOpener; registration key BridgeKeys::urlOpener.
void registerUrlOpenerBridge(PluginRegistrar& registrar);
