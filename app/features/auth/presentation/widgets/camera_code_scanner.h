#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class CameraCodeReader;

// The camera of the scan page: the system's default camera shown in `videoOutput` (a QML
// VideoOutput), and the QR codes read from its frames, a few times a second. Without a camera
// (`hasCamera` false; a camera plugged in later is taken), or when it fails (a refused permission
// included), `available` is false and nothing is read. The camera and the decoder come from a
// plug-in loaded with the first scanner (see camera_code_reader.h); a plug-in that cannot be
// loaded counts as no camera.
class CameraCodeScanner : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* videoOutput READ videoOutput WRITE setVideoOutput NOTIFY videoOutputChanged)
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool hasCamera READ hasCamera NOTIFY availableChanged)

public:
    explicit CameraCodeScanner(QObject* parent = nullptr);
    ~CameraCodeScanner() override;

    QObject* videoOutput() const { return m_videoOutput; }
    void setVideoOutput(QObject* output);
    bool available() const { return m_available; }
    bool hasCamera() const { return m_hasCamera; }

Q_SIGNALS:
    void videoOutputChanged();
    void availableChanged();
    // The non-empty texts of the codes in one frame.
    void codesDetected(const QStringList& texts);

private:
    void setState(bool available, bool hasCamera);

    QPointer<QObject> m_videoOutput;
    std::unique_ptr<CameraCodeReader> m_reader;
    bool m_available = false;
    bool m_hasCamera = false;
};
