#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>

// Decodes images on Qt's thread pool, so that the interface thread never waits for a decoder,
// at the smallest size that still serves a target (never larger than the image itself). An image
// whose header gives no size, or more than kMaxPixels, is not decoded: a few bytes of a peer's
// picture must not make the program inflate gigabytes.
namespace image_decoding {

inline constexpr qint64 kMaxPixels = 64LL * 1024 * 1024;

// How the image meets its target: filling it and cutting what sticks out, or wholly inside it.
enum class Fit { Cover, Contain };

// A decoded image and the size the encoded image has; a null image when it cannot be read or is
// too large.
struct DecodedImage {
    QImage image;
    QSize naturalSize;
};

// The size that `imageSize` is decoded at to cover `target`: scaled down, keeping its aspect
// ratio, until one side matches the target; unchanged when it is not larger.
QSize coveringSize(const QSize& imageSize, const QSize& target);
// The size that `imageSize` is decoded at to fit inside `target`: scaled down, keeping its aspect
// ratio, until both sides fit; unchanged when it fits already.
QSize containingSize(const QSize& imageSize, const QSize& target);

// The encoded image in `bytes`.
QFuture<DecodedImage> decodeData(QByteArray bytes, QSize target, Fit fit = Fit::Cover);
// The image file at `path` (a local path or a ":/" resource).
QFuture<DecodedImage> decodeFile(QString path, QSize target, Fit fit = Fit::Cover);

} // namespace image_decoding
