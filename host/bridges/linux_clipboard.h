#pragma once

#include "core/platform/clipboard.h"

class PluginRegistrar;

// The desktop clipboard through QClipboard.
class LinuxClipboard final : public Clipboard {
public:
    bool setImageBytes(const QByteArray& bytes, const QString& contentType) override;
    QByteArray imageBytes() const override;
};

// Publishes the clipboard under Clipboard; registration key BridgeKeys::clipboard.
void registerClipboardBridge(PluginRegistrar& registrar);
