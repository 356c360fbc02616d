#include "shared/widgets/image_decoding.h"

#include <QBuffer>
#include <QImageReader>
#include <QPromise>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace image_decoding {

namespace {

DecodedImage readFitting(QImageReader& reader, const QSize& target, Fit fit)
{
    const QSize natural = reader.size();
    const QSize decoded =
        fit == Fit::Cover ? coveringSize(natural, target) : containingSize(natural, target);
    if (decoded.isValid() && decoded != natural) {
        reader.setScaledSize(decoded);
    }
    DecodedImage result;
    result.image = reader.read();
    // A reader that cannot tell the size before reading decodes at the image's own size.
    result.naturalSize = natural.isValid() ? natural : result.image.size();
    return result;
}

QFuture<DecodedImage> runInPool(std::function<DecodedImage()> decode)
{
    const auto promise = std::make_shared<QPromise<DecodedImage>>();
    QFuture<DecodedImage> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, decode = std::move(decode)] {
        promise->addResult(decode());
        promise->finish();
    });
    return future;
}

} // namespace

QSize coveringSize(const QSize& imageSize, const QSize& target)
{
    if (!imageSize.isValid() || target.isEmpty()) {
        return imageSize;
    }
    const QSize scaled = imageSize.scaled(target, Qt::KeepAspectRatioByExpanding);
    return scaled.width() < imageSize.width() ? scaled : imageSize;
}

QSize containingSize(const QSize& imageSize, const QSize& target)
{
    if (!imageSize.isValid() || target.isEmpty()) {
        return imageSize;
    }
    const QSize scaled = imageSize.scaled(target, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return scaled.width() < imageSize.width() ? scaled : imageSize;
}

QFuture<DecodedImage> decodeData(QByteArray bytes, QSize target, Fit fit)
{
    return runInPool([bytes = std::move(bytes), target, fit] {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        return readFitting(reader, target, fit);
    });
}

QFuture<DecodedImage> decodeFile(QString path, QSize target, Fit fit)
{
    return runInPool([path = std::move(path), target, fit] {
        QImageReader reader(path);
        return readFitting(reader, target, fit);
    });
}

} // namespace image_decoding
