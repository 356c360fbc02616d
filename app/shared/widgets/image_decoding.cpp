#include "shared/widgets/image_decoding.h"

#include "core/async/run_on_thread_pool.h"

#include <QBuffer>
#include <QImageReader>

namespace image_decoding {

namespace {

QImage readCovering(QImageReader& reader, const QSize& target)
{
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPixels) {
        return QImage();
    }
    const QSize decoded = coveringSize(size, target);
    if (decoded.isValid() && decoded != reader.size()) {
        reader.setScaledSize(decoded);
    }
    return reader.read();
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
    return runOnThreadPool([bytes = std::move(bytes), target] {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        return readCovering(reader, target);
    });
}

QFuture<QImage> decodeFile(QString path, QSize target)
{
    return runOnThreadPool([path = std::move(path), target] {
        QImageReader reader(path);
        return readCovering(reader, target);
    });
}

} // namespace image_decoding
