/*
 * Feeds the default camera into a capture session and reads QR codes from the frames it shows.
 * Starting a camera reports it as available, an error reports it as unavailable, and the video
 * output's sink delivers the frames to the decoder. A change of devices starts a camera only while
 * none has been created.
 */
#include "features/auth/camera/camera_code_reader_plugin.h"

#include "features/auth/utils/qr_image_decoder.h"

#include <QCamera>
#include <QCameraDevice>
#include <QElapsedTimer>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// Decoding a full frame costs tens of milliseconds; a few reads a second find a code in view.
constexpr qint64 kReadIntervalMs = 250;

// The system's default camera in a capture session, its frames read for QR codes.
class QtCameraCodeReader final : public QObject, public CameraCodeReader {
public:
    explicit QtCameraCodeReader(CameraCodeReaderEvents events)
        : m_events(std::move(events))
    {
        connect(&m_devices, &QMediaDevices::videoInputsChanged, this, [this] {
            if (!m_camera) {
                start();
            }
        });
        start();
    }

    ~QtCameraCodeReader() override
    {
        // Nothing reaches the scanner, which is going, once the camera stops.
        m_events = {};
        if (m_camera) {
            m_camera->stop();
        }
    }

    void setVideoOutput(QObject* output) override
    {
        m_session.setVideoOutput(output);
        if (QVideoSink* sink = m_session.videoSink()) {
            // A repeated call with the same output would otherwise connect again and handle each
            // frame twice. Qt can recognise the duplicate because the slot is a member function,
            // not a lambda.
            connect(sink, &QVideoSink::videoFrameChanged, this, &QtCameraCodeReader::readFrame,
                    Qt::UniqueConnection);
        }
    }

private:
    void start()
    {
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        if (device.isNull()) {
            return;
        }
        m_camera = std::make_unique<QCamera>(device);
        connect(m_camera.get(), &QCamera::errorOccurred, this, [this] { fail(); });
        m_session.setCamera(m_camera.get());
        m_camera->start();
        m_available = true;
        report(true);
    }

    void fail()
    {
        if (m_camera) {
            m_camera->stop();
        }
        // Also makes readFrame ignore frames that still arrive. The report below says that a
        // camera exists but shows no picture.
        m_available = false;
        report(true);
    }

    void report(bool hasCamera)
    {
        if (m_events.stateChanged) {
            m_events.stateChanged(m_available, hasCamera);
        }
    }

    void readFrame(const QVideoFrame& frame)
    {
        // The timer is invalid until the first read, so the first frame is decoded at once. After
        // that a frame at 100 ms is dropped and one at 250 ms is read.
        if (!m_available ||
            (m_sinceLastRead.isValid() && m_sinceLastRead.elapsed() < kReadIntervalMs)) {
            return;
        }
        // Restarted before decoding, so the interval runs from start to start and includes the
        // decoding time.
        m_sinceLastRead.start();
        QStringList texts = qr_image_decoder::decode(frame.toImage());
        // A null QString equals an empty one, so this drops both.
        texts.removeAll(QString());
        if (!texts.isEmpty() && m_events.codesDetected) {
            m_events.codesDetected(texts);
        }
    }

    CameraCodeReaderEvents m_events;
    // Declared before the session, so it is destroyed after the session that uses it.
    std::unique_ptr<QCamera> m_camera;
    QMediaCaptureSession m_session;
    QMediaDevices m_devices;
    QElapsedTimer m_sinceLastRead;
    bool m_available = false;
};

} // namespace

std::unique_ptr<CameraCodeReader> CameraCodeReaderPlugin::create(CameraCodeReaderEvents events)
{
    return std::make_unique<QtCameraCodeReader>(std::move(events));
}
