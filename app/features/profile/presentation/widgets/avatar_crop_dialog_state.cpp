/*
 * Drives the avatar crop dialog from picked file to exported PNG. Setting the file starts a decode
 * on the thread pool, and the result is stored after the coroutine resumes. Zooming and panning
 * both go through setTransform(), which announces what changed, and do nothing until an image is
 * decoded. confirm() then renders the part of the image that the current transform shows and
 * writes it out.
 */
#include "features/profile/presentation/widgets/avatar_crop_dialog_state.h"

#include "core/logger/app_logger.h"
#include "features/profile/utils/avatar_crop.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

#include <cmath>
#include <memory>
#include <utility>

namespace {

// The decoded image, or the reason it could not be read.
using Decoded = std::pair<QImage, QString>;

// Turns an exception into a null image with its message, because the pool task that calls this has
// no handler and the future carries plain values only.
Decoded decodeOffThread(const QString& path)
{
    try {
        return {avatar_crop::decodeFile(path), QString()};
    } catch (const std::exception& error) {
        return {QImage(), QString::fromUtf8(error.what())};
    }
}

QFuture<Decoded> decodeOnPool(const QString& path)
{
    // QPromise can only be moved, while the pool's start() takes a copyable function, so the
    // lambda shares it through a pointer.
    auto promise = std::make_shared<QPromise<Decoded>>();
    QFuture<Decoded> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path] {
        promise->addResult(decodeOffThread(path));
        promise->finish();
    });
    return future;
}

} // namespace

AvatarCropDialogState::AvatarCropDialogState(QObject* parent)
    : QObject(parent)
    , m_outputDirectory(QDir::tempPath())
{}

AvatarCropDialogState::~AvatarCropDialogState() = default;

void AvatarCropDialogState::setFile(const QString& file)
{
    // The first non-empty file wins; a later one is ignored even if the first failed to decode.
    if (!m_file.isEmpty() || file.isEmpty()) {
        return;
    }
    m_file = file;
    Q_EMIT fileChanged();
    decode(file);
}

// The path is taken by value because the coroutine outlives the caller's reference.
QCoro::Task<void> AvatarCropDialogState::decode(QString path)
{
    QPointer self(this);
    const Decoded result = co_await decodeOnPool(path);
    // The dialog may have been closed while the pool was decoding.
    if (!self) {
        co_return;
    }
    // A null image is the only sign of failure; the message serves the log.
    if (result.first.isNull()) {
        AppLogger::w(QStringLiteral("Decode avatar image failed"), LogError(result.second));
        m_decodeFailed = true;
    } else {
        m_image = result.first;
    }
    Q_EMIT imageChanged();
}

QUrl AvatarCropDialogState::imageUrl() const
{
    return m_file.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_file);
}

qreal AvatarCropDialogState::drawnWidth() const
{
    return decoded() ? avatar_crop::drawnSize(m_image.size()).width() : 0;
}

qreal AvatarCropDialogState::drawnHeight() const
{
    return decoded() ? avatar_crop::drawnSize(m_image.size()).height() : 0;
}

QMatrix4x4 AvatarCropDialogState::matrix() const
{
    return QMatrix4x4(m_transform);
}

void AvatarCropDialogState::setTransform(const QTransform& transform)
{
    if (transform == m_transform) {
        return;
    }
    m_transform = transform;
    Q_EMIT transformChanged();
    const double scale = avatar_crop::scaleOf(transform);
    // m_scale keeps the last announced scale, not the latest one, so small steps add up until
    // their sum passes the threshold and is announced.
    if (std::abs(scale - m_scale) > avatar_crop::kScaleThreshold) {
        m_scale = scale;
        Q_EMIT scaleChanged();
    }
}

void AvatarCropDialogState::zoomAt(qreal x, qreal y, qreal factor)
{
    // This also stops the zero, negative or infinite factors that setSliderValue() can produce by
    // its division.
    if (!decoded() || factor <= 0 || !std::isfinite(factor)) {
        return;
    }
    setTransform(avatar_crop::zoomAt(m_transform, QPointF(x, y), factor,
                                     avatar_crop::drawnSize(m_image.size())));
}

void AvatarCropDialogState::zoomIn()
{
    const double centre = avatar_crop::kViewport / 2;
    zoomAt(centre, centre, kButtonFactor);
}

void AvatarCropDialogState::zoomOut()
{
    const double centre = avatar_crop::kViewport / 2;
    zoomAt(centre, centre, 1 / kButtonFactor);
}

void AvatarCropDialogState::setSliderValue(qreal value)
{
    const double centre = avatar_crop::kViewport / 2;
    // The slider gives an absolute scale but zoomAt() takes a relative factor: from scale 1.5, a
    // value of 3 gives a factor of 2. The scale comes from the transform because m_scale may lag
    // behind it.
    zoomAt(centre, centre, value / avatar_crop::scaleOf(m_transform));
}

void AvatarCropDialogState::wheel(qreal x, qreal y, qreal verticalDelta)
{
    zoomAt(x, y, verticalDelta < 0 ? kWheelFactor : 1 / kWheelFactor);
}

void AvatarCropDialogState::panBy(qreal dx, qreal dy)
{
    if (decoded()) {
        setTransform(
            avatar_crop::panBy(m_transform, dx, dy, avatar_crop::drawnSize(m_image.size())));
    }
}

void AvatarCropDialogState::confirm()
{
    // exported is emitted while m_exporting is still set, so a handler that calls confirm() again
    // is ignored.
    if (!decoded() || m_exporting) {
        return;
    }
    m_exporting = true;
    Q_EMIT exportingChanged();
    try {
        const QRectF source = avatar_crop::visibleSourceRect(m_transform, m_image.size());
        const QByteArray png = avatar_crop::encodePng(avatar_crop::renderCrop(m_image, source));
        const QString path = avatar_crop::writeOutputFile(m_outputDirectory, png,
                                                          QDateTime::currentMSecsSinceEpoch());
        Q_EMIT exported(path);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Export cropped avatar failed"), error);
        Q_EMIT exportFailed();
    }
    // Reached after success and failure alike. Handlers of the signals above must not delete this
    // object directly, since its members are still used here.
    m_exporting = false;
    Q_EMIT exportingChanged();
}
