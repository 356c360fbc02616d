#pragma once

#include <QObject>
#include <QStringList>
#include <QtPlugin>

#include <functional>
#include <memory>

// What the scan page's camera tells CameraCodeScanner: whether it shows a picture and whether
// there is a camera at all, and the non-empty texts of the codes in one frame.
struct CameraCodeReaderEvents {
    std::function<void(bool available, bool hasCamera)> stateChanged;
    std::function<void(const QStringList& texts)> codesDetected;
};

// The camera and QR decoder behind CameraCodeScanner. They live in a plug-in of their own
// (libvarmesh_camera_code_reader) that the first scan page loads, so that Qt Multimedia, its
// audio and video back-ends and the decoder are not loaded at every start.
class CameraCodeReader {
public:
    virtual ~CameraCodeReader() = default;
    // A QML VideoOutput that shows the camera's picture; its frames are the ones read.
    virtual void setVideoOutput(QObject* output) = 0;
};

class CameraCodeReaderFactory {
public:
    virtual ~CameraCodeReaderFactory() = default;
    // A reader that starts the system's default camera, or waits for one to be plugged in.
    virtual std::unique_ptr<CameraCodeReader> create(CameraCodeReaderEvents events) = 0;
};

#define VARMESH_CAMERA_CODE_READER_FACTORY_IID "org.varmesh.CameraCodeReaderFactory/1.0"
Q_DECLARE_INTERFACE(CameraCodeReaderFactory, VARMESH_CAMERA_CODE_READER_FACTORY_IID)
