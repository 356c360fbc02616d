#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTransform>

// The geometry and the output of the square avatar crop: an image scaled to cover a 360-unit
// viewport, panned and zoomed by a transform in viewport units, and the visible square rendered
// to a 300 × 300 PNG.
namespace avatar_crop {

inline constexpr double kViewport = 360.0;
inline constexpr double kMinScale = 1.0;
inline constexpr double kMaxScale = 8.0;
inline constexpr double kScaleThreshold = 0.001;
inline constexpr int kOutputSide = 300;
// What the picker hands over at most; larger images are decoded scaled down to fit.
inline constexpr int kMaxPickedSide = 2048;

// The factor that makes `imageSize` cover the viewport (the shorter side fills it).
double coverScale(const QSize& imageSize);
QSizeF drawnSize(const QSize& imageSize);

// The largest scale on an axis of `transform`.
double scaleOf(const QTransform& transform);

// `transform` zoomed by `factor` about `focal` (viewport units), the scale kept within
// kMinScale..kMaxScale, then clamped so the drawn image still covers the viewport.
QTransform zoomAt(const QTransform& transform, const QPointF& focal, double factor,
                  const QSizeF& drawn);
// `transform` moved by (dx, dy) viewport units, no further than the viewport's edges allow.
QTransform panBy(const QTransform& transform, double dx, double dy, const QSizeF& drawn);
// The smallest move in viewport units that leaves no uncovered strip in the viewport.
QTransform clampTransform(const QTransform& transform, const QSizeF& drawn);

// The part of the image, in its own pixels, that the viewport shows.
QRectF visibleSourceRect(const QTransform& transform, const QSize& imageSize);

// The first frame of the file, turned as its EXIF orientation says, scaled down to fit
// kMaxPickedSide. Throws std::runtime_error naming the reader's complaint when it cannot be read.
QImage decodeFile(const QString& path);

// `source` of `image` drawn into a kOutputSide square with smooth filtering.
QImage renderCrop(const QImage& image, const QRectF& source);
// PNG bytes; throws std::runtime_error("Encode cropped avatar failed") when none come back.
QByteArray encodePng(const QImage& image);
// Writes `png` to `directory` + "/avatar_crop_<ms since the epoch>.png" and gives the path.
// Throws std::runtime_error when the file cannot be written.
QString writeOutputFile(const QString& directory, const QByteArray& png, qint64 nowMs);

} // namespace avatar_crop
