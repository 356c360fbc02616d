#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>

// Decodes images on Qt's thread pool, so that the interface thread never waits for a decoder,
// at the smallest size that still covers a target (never larger than the image itself). An image
// whose header gives no size, or more than kMaxPixels, is not decoded: a few bytes of a peer's
// picture must not make the program inflate gigabytes.
namespace image_decoding {

inline constexpr qint64 kMaxPixels = 64LL * 1024 * 1024;

// The size that `imageSize` is decoded at to cover `target`: scaled down, keeping its aspect
// ratio, until one side matches the target; unchanged when it is not larger.
QSize coveringSize(const QSize& imageSize, const QSize& target);

// The encoded image in `bytes`; a null image when it cannot be read or is too large.
QFuture<QImage> decodeData(QByteArray bytes, QSize target);
// The image file at `path` (a local path or a ":/" resource); a null image when it cannot be
// read.
QFuture<QImage> decodeFile(QString path, QSize target);

} // namespace image_decoding
