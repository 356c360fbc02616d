/*
 * Turns a picked image file into a square avatar PNG through free functions that share no state.
 * The size of the image from `decodeFile` gives `drawnSize`, and that drawn rectangle is what
 * `zoomAt` and `panBy` keep over the viewport, both through `clampTransform`. `visibleSourceRect`
 * then takes the final transform back to image pixels, which `renderCrop` samples, `encodePng`
 * encodes and `writeOutputFile` stores. Failures in decoding, encoding or writing surface as
 * std::runtime_error.
 */
#include "features/profile/utils/avatar_crop.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace avatar_crop {

double coverScale(const QSize& imageSize)
{
    // An empty size would divide by zero below.
    if (imageSize.isEmpty()) {
        return 1.0;
    }
    // The larger ratio wins: for 1000 × 500 the ratios are 0.36 and 0.72, so 0.72 draws it at 720
    // × 360 and only the width overflows.
    return std::max(kViewport / imageSize.width(), kViewport / imageSize.height());
}

QSizeF drawnSize(const QSize& imageSize)
{
    const double s = coverScale(imageSize);
    return QSizeF(imageSize.width() * s, imageSize.height() * s);
}

double scaleOf(const QTransform& transform)
{
    // Each pair is where a unit step along one axis lands, so its length is that axis's scale even
    // under rotation.
    const double x = std::hypot(transform.m11(), transform.m12());
    const double y = std::hypot(transform.m21(), transform.m22());
    return std::max(x, y);
}

QTransform zoomAt(const QTransform& transform, const QPointF& focal, double factor,
                  const QSizeF& drawn)
{
    const double current = scaleOf(transform);
    const double target = std::clamp(current * factor, kMinScale, kMaxScale);
    if (target == current) {
        return transform;
    }
    // The step is rebuilt from the clamped target: at scale 6 a factor of 2 stops at 8, so `k` is
    // 1.33, not 2.
    const double k = target / current;
    // QTransform products apply left to right: the focal point goes to the origin, the scale acts
    // there, and the point returns to where it was. Only the clamp afterwards can shift it.
    const QTransform zoomed = transform * QTransform::fromTranslate(-focal.x(), -focal.y()) *
                              QTransform::fromScale(k, k) *
                              QTransform::fromTranslate(focal.x(), focal.y());
    return clampTransform(zoomed, drawn);
}

QTransform panBy(const QTransform& transform, double dx, double dy, const QSizeF& drawn)
{
    return clampTransform(transform * QTransform::fromTranslate(dx, dy), drawn);
}

QTransform clampTransform(const QTransform& transform, const QSizeF& drawn)
{
    const QRectF shown = transform.mapRect(QRectF(QPointF(0, 0), drawn));
    // A left edge at 20 gives -20, a right edge at 350 gives +10. One correction per axis is
    // enough while the shown image is at least as wide and high as the viewport.
    auto correction = [](double low, double high) {
        if (low > 0) {
            return -low;
        }
        if (high < kViewport) {
            return kViewport - high;
        }
        return 0.0;
    };
    const double dx = correction(shown.left(), shown.right());
    const double dy = correction(shown.top(), shown.bottom());
    if (dx == 0 && dy == 0) {
        return transform;
    }
    // Moved on screen, not in the image's units: a zoomed image stops exactly at the edge.
    return transform * QTransform::fromTranslate(dx, dy);
}

QRectF visibleSourceRect(const QTransform& transform, const QSize& imageSize)
{
    const QSizeF drawn = drawnSize(imageSize);
    const QRectF viewport(0, 0, kViewport, kViewport);
    const QRectF inImage =
        transform.inverted().mapRect(viewport).intersected(QRectF(QPointF(0, 0), drawn));
    // Drawn units per image pixel. With 1000 × 500 and no pan or zoom it is 0.72, so the 360-unit
    // viewport shows pixels 0 to 500 on both axes. The clamps below absorb rounding at the edges.
    const double s = drawn.width() / imageSize.width();
    const double left = std::clamp(inImage.left() / s, 0.0, double(imageSize.width()));
    const double right = std::clamp(inImage.right() / s, 0.0, double(imageSize.width()));
    const double top = std::clamp(inImage.top() / s, 0.0, double(imageSize.height()));
    const double bottom = std::clamp(inImage.bottom() / s, 0.0, double(imageSize.height()));
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QImage decodeFile(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The size is asked for before decoding, so a format that cannot report it ahead is refused
    // too.
    if (!size.isValid()) {
        throw std::runtime_error("Cannot read image: " + reader.errorString().toStdString());
    }
    // The reader turns the image after scaling, so the bound holds for either orientation.
    if (size.width() > kMaxPickedSide || size.height() > kMaxPickedSide) {
        // Set before `read`, so the decoder delivers the smaller image: 4000 × 3000 becomes 2048 ×
        // 1536.
        reader.setScaledSize(size.scaled(kMaxPickedSide, kMaxPickedSide, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        throw std::runtime_error("Cannot decode image: " + reader.errorString().toStdString());
    }
    return image;
}

QImage renderCrop(const QImage& image, const QRectF& source)
{
    QImage out(kOutputSide, kOutputSide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, which would show through wherever the source is
    // transparent.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, kOutputSide, kOutputSide), image, source);
    painter.end();
    return out;
}

QByteArray encodePng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image) || bytes.isEmpty()) {
        throw std::runtime_error("Encode cropped avatar failed");
    }
    return bytes;
}

QString writeOutputFile(const QString& directory, const QByteArray& png, qint64 nowMs)
{
    const QString path = directory + QStringLiteral("/avatar_crop_") + QString::number(nowMs) +
                         QStringLiteral(".png");
    // QSaveFile writes to a temporary file and renames it on `commit`, so a failed or short write
    // leaves no partial file at `path`.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
        throw std::runtime_error("Cannot write " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    }
    return path;
}

} // namespace avatar_crop
