#include "features/auth/presentation/widgets/camera_code_scanner.h"

#include "features/auth/utils/qr_image_decoder.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// Decoding a full frame costs tens of milliseconds; a few reads a second find a code in view.
constexpr qint64 kReadIntervalMs = 250;

} // namespace

CameraCodeScanner::CameraCodeScanner(QObject* parent)
    : QObject(parent)
{
    connect(&m_devices, &QMediaDevices::videoInputsChanged, this, [this] {
        if (!m_camera) {
            start();
        }
    });
    start();
}

CameraCodeScanner::~CameraCodeScanner()
{
    if (m_camera) {
        m_camera->stop();
    }
}

void CameraCodeScanner::start()
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        return;
    }
    m_camera = std::make_unique<QCamera>(device);
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this] { fail(); });
    m_session.setCamera(m_camera.get());
    m_camera->start();
    const bool changed = !m_available || !m_hasCamera;
    m_hasCamera = true;
    m_available = true;
    if (changed) {
        Q_EMIT availableChanged();
    }
}

void CameraCodeScanner::fail()
{
    if (m_camera) {
        m_camera->stop();
    }
    if (m_available) {
        m_available = false;
        Q_EMIT availableChanged();
    }
}

void CameraCodeScanner::setVideoOutput(QObject* output)
{
    if (output == m_videoOutput) {
        return;
    }
    m_videoOutput = output;
    m_session.setVideoOutput(output);
    if (QVideoSink* sink = m_session.videoSink()) {
        connect(sink, &QVideoSink::videoFrameChanged, this, &CameraCodeScanner::readFrame,
                Qt::UniqueConnection);
    }
    Q_EMIT videoOutputChanged();
}

void CameraCodeScanner::readFrame(const QVideoFrame& frame)
{
    if (!m_available ||
        (m_sinceLastRead.isValid() && m_sinceLastRead.elapsed() < kReadIntervalMs)) {
        return;
    }
    m_sinceLastRead.start();
    QStringList texts = qr_image_decoder::decode(frame.toImage());
    texts.removeAll(QString());
    if (!texts.isEmpty()) {
        Q_EMIT codesDetected(texts);
    }
}
