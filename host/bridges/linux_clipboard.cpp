/*
 * Puts encoded images on the desktop clipboard and reads them back as encoded bytes. A write
 * offers the decoded image and, under an image/ content type, the original bytes as well; a read
 * takes the first non-empty image/ format on offer.
 */
#include "bridges/linux_clipboard.h"

#include "core/platform/plugin_registry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

bool LinuxClipboard::setImageBytes(const QByteArray& bytes, const QString& contentType)
{
    // Decoding comes before the clipboard is touched, so bytes that Qt cannot read leave its
    // present content in place.
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        return false;
    }
    auto* data = new QMimeData;
    data->setImageData(image);
    if (contentType.startsWith(QLatin1String("image/"), Qt::CaseInsensitive)) {
        data->setData(contentType.toLower(), bytes);
    }
    // The clipboard takes ownership of the data here.
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

QByteArray LinuxClipboard::imageBytes() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasImage()) {
        return {};
    }
    // The encoded form another program or this one put there comes first; Qt's own image
    // formats follow.
    for (const QString& format : data->formats()) {
        if (format.startsWith(QLatin1String("image/"))) {
            const QByteArray bytes = data->data(format);
            if (!bytes.isEmpty()) {
                return bytes;
            }
        }
    }
    return {};
}

void registerClipboardBridge(PluginRegistrar& registrar)
{
    registrar.publish<Clipboard>(std::make_unique<LinuxClipboard>());
}
