#include "shared/widgets/image_decoding.h"

#include <QBuffer>
#include <QImageReader>
#include <QPromise>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace image_decoding {

namespace {

QImage readCovering(QImageReader& reader, const QSize& target)
{
    const QSize decoded = coveringSize(reader.size(), target);
    if (decoded.isValid() && decoded != reader.size()) {
        reader.setScaledSize(decoded);
    }
    return reader.read();
}

QFuture<QImage> runInPool(std::function<QImage()> decode)
{
    const auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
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

QFuture<QImage> decodeData(QByteArray bytes, QSize target)
{
    return runInPool([bytes = std::move(bytes), target] {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        return readCovering(reader, target);
    });
}

QFuture<QImage> decodeFile(QString path, QSize target)
{
    return runInPool([path = std::move(path), target] {
        QImageReader reader(path);
        return readCovering(reader, target);
    });
}

} // namespace image_decoding
