#pragma once

#include "features/auth/camera/camera_code_reader.h"

#include <QObject>

// The plug-in's entry: makes the readers of the scan page's camera.
class CameraCodeReaderPlugin : public QObject, public CameraCodeReaderFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.varmesh.CameraCodeReaderFactory/1.0")
    Q_INTERFACES(CameraCodeReaderFactory)

public:
    std::unique_ptr<CameraCodeReader> create(CameraCodeReaderEvents events) override;
};
