#pragma once

#include "core/platform/open_panel.h"

class PluginRegistrar;

// The open panel of the desktop (Qt's file dialog, as the save panel), several files at once.
class LinuxOpenPanel final : public OpenPanel {
public:
    QCoro::Task<QList<PickedFile>> chooseFiles(QString title, bool imagesOnly) override;
};

// Publishes the open panel under OpenPanel; registration key BridgeKeys::filePanels.
void registerOpenPanelBridge(PluginRegistrar& registrar);
