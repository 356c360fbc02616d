#include "features/auth/presentation/widgets/camera_code_scanner.h"

#include "core/logger/app_logger.h"
#include "features/auth/camera/camera_code_reader.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include <dlfcn.h>

namespace {

const QString kPluginFileName = QStringLiteral("libvarmesh_camera_code_reader.so");

// The plug-in sits beside the library this code is in, in the build and where it is installed.
QString pluginPath()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&pluginPath), &info) == 0 || !info.dli_fname) {
        return kPluginFileName;
    }
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname))
        .absoluteDir()
        .filePath(kPluginFileName);
}

// Loaded once and kept for the life of the process: its code backs every scanner.
CameraCodeReaderFactory* readerFactory()
{
    static CameraCodeReaderFactory* const factory = [] {
        auto* loader = new QPluginLoader(pluginPath());
        auto* loaded = qobject_cast<CameraCodeReaderFactory*>(loader->instance());
        if (!loaded) {
            AppLogger::e(QStringLiteral("The camera plug-in cannot be loaded: %1")
                             .arg(loader->errorString()));
        }
        return loaded;
    }();
    return factory;
}

} // namespace

CameraCodeScanner::CameraCodeScanner(QObject* parent)
    : QObject(parent)
{
    CameraCodeReaderFactory* factory = readerFactory();
    if (!factory) {
        return;
    }
    CameraCodeReaderEvents events;
    events.stateChanged = [this](bool available, bool hasCamera) {
        setState(available, hasCamera);
    };
    events.codesDetected = [this](const QStringList& texts) { Q_EMIT codesDetected(texts); };
    m_reader = factory->create(std::move(events));
}

// The reader stops its camera before the state it reports into goes.
CameraCodeScanner::~CameraCodeScanner() = default;

void CameraCodeScanner::setState(bool available, bool hasCamera)
{
    if (available == m_available && hasCamera == m_hasCamera) {
        return;
    }
    m_available = available;
    m_hasCamera = hasCamera;
    Q_EMIT availableChanged();
}

void CameraCodeScanner::setVideoOutput(QObject* output)
{
    if (output == m_videoOutput) {
        return;
    }
    m_videoOutput = output;
    if (m_reader) {
        m_reader->setVideoOutput(output);
    }
    Q_EMIT videoOutputChanged();
}
