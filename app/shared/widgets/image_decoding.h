#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>

// Decodes images on Qt's thread pool, so that the interface thread never waits for a decoder,
// at the smallest size that still covers a target (never larger than the image itself).
namespace image_decoding {

// The size that `imageSize` is decoded at to cover `target`: scaled down, keeping its aspect
// ratio, until one side matches the target; unchanged when it is not larger.
QSize coveringSize(const QSize& imageSize, const QSize& target);

// The encoded image in `bytes`; a null image when it cannot be read.
QFuture<QImage> decodeData(QByteArray bytes, QSize target);
// The image file at `path` (a local path or a ":/" resource); a null image when it cannot be
// read.
QFuture<QImage> decodeFile(QString path, QSize target);

} // namespace image_decoding
