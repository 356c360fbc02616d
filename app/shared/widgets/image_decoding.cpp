/*
 * Reads an image's size from its header, picks a decoding size for the target and decodes on the
 * thread pool. decodeData and decodeFile differ only in their input; both rely on readFitting for
 * the size limit and scaling.
 */
#include "shared/widgets/image_decoding.h"

#include "core/async/run_on_thread_pool.h"

#include <QBuffer>
#include <QImageReader>

namespace image_decoding {

namespace {

DecodedImage readFitting(QImageReader& reader, const QSize& target, Fit fit)
{
    const QSize natural = reader.size();
    // The product is taken in 64 bits because two int sides could overflow. An image of 8192 x
    // 8192 is exactly at the limit and passes.
    if (!natural.isValid() || qint64(natural.width()) * natural.height() > kMaxPixels) {
        return DecodedImage();
    }
    const QSize decoded =
        fit == Fit::Cover ? coveringSize(natural, target) : containingSize(natural, target);
    if (decoded.isValid() && decoded != natural) {
        reader.setScaledSize(decoded);
    }
    DecodedImage result;
    result.image = reader.read();
    result.naturalSize = natural;
    return result;
}

} // namespace

QSize coveringSize(const QSize& imageSize, const QSize& target)
{
    if (!imageSize.isValid() || target.isEmpty()) {
        return imageSize;
    }
    const QSize scaled = imageSize.scaled(target, Qt::KeepAspectRatioByExpanding);
    // Covering 100 x 100, an image of 400 x 200 becomes 200 x 100; one of 50 x 50 would grow, so
    // it stays.
    return scaled.width() < imageSize.width() ? scaled : imageSize;
}

QSize containingSize(const QSize& imageSize, const QSize& target)
{
    if (!imageSize.isValid() || target.isEmpty()) {
        return imageSize;
    }
    // A 1000 x 1 image fitted into 100 x 100 would round to height 0; expandedTo makes it 100 x 1.
    const QSize scaled = imageSize.scaled(target, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return scaled.width() < imageSize.width() ? scaled : imageSize;
}

QFuture<DecodedImage> decodeData(QByteArray bytes, QSize target, Fit fit)
{
    return runOnThreadPool([bytes = std::move(bytes), target, fit] {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        return readFitting(reader, target, fit);
    });
}

QFuture<DecodedImage> decodeFile(QString path, QSize target, Fit fit)
{
    return runOnThreadPool([path = std::move(path), target, fit] {
        QImageReader reader(path);
        return readFitting(reader, target, fit);
    });
}

} // namespace image_decoding
