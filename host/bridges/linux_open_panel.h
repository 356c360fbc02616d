#pragma once

#include "core/platform/open_panel.h"

class PluginRegistrar;

// The open panel of the desktop (Qt's file dialog, like the save panel).
class LinuxOpenPanel final : public OpenPanel {
public:
    QCoro::Task<QList<OpenPanelFile>> chooseFiles(QString title, QString imageTypesName,
                                                  bool multiple) override;
};

// Publishes the open panel under OpenPanel; registration key BridgeKeys::filePanels, beside the
// save panel.
void registerOpenPanelBridge(PluginRegistrar& registrar);
