#pragma once

#include "core/platform/save_panel.h"

class PluginRegistrar;

// The save panel of the desktop (Qt's file dialog: the desktop's own where a platform theme
// provides one, Qt's widget dialog otherwise).
class LinuxSavePanel final : public SavePanel {
public:
    QCoro::Task<std::optional<QString>> chooseSavePath(QString title,
                                                       QString suggestedName) override;
};

// Publishes the save panel under SavePanel; registration key BridgeKeys::filePanels.
void registerSavePanelBridge(PluginRegistrar& registrar);
