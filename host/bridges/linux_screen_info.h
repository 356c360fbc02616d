#pragma once

#include "core/platform/screen_info.h"

class PluginRegistrar;

// The displays as the windowing system reports them at the moment of the call.
class LinuxScreenInfo final : public ScreenInfo {
public:
    QList<DisplayInfo> displays() const override;
    std::optional<DisplayInfo> primaryDisplay() const override;
};

// Publishes the screen information under ScreenInfo; registration key BridgeKeys::screenInfo.
void registerScreenInfoBridge(PluginRegistrar& registrar);
