/*
 * Turns text into a QR image once per change and paints the cached result. setContent stores the
 * module image that encode builds and requests a repaint; paint only scales that image, so
 * resizing never encodes again. A null image, from empty or unencodable text, makes paint leave
 * the item blank.
 */
#include "features/auth/presentation/widgets/qr_code_item.h"

#include <QPainter>
#include <qrencode.h>

#include <memory>

QrCodeItem::QrCodeItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void QrCodeItem::setContent(const QString& content)
{
    if (content == m_content) {
        return;
    }
    m_content = content;
    m_modules = encode(content);
    Q_EMIT contentChanged();
    update();
}

QImage QrCodeItem::encode(const QString& content)
{
    if (content.isEmpty()) {
        return QImage();
    }
    const QByteArray bytes = content.toUtf8();
    // Version 0 lets libqrencode pick the smallest symbol that fits; the deleter frees it on each
    // return path.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code) {
        return QImage();
    }
    const int width = code->width;
    QImage modules(width, width, QImage::Format_Mono);
    modules.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < width; ++x) {
            // The lowest bit of each byte says whether the module is dark.
            modules.setPixel(x, y, code->data[y * width + x] & 1);
        }
    }
    return modules;
}

void QrCodeItem::paint(QPainter* painter)
{
    if (m_modules.isNull()) {
        return;
    }
    const int side = static_cast<int>(qMin(width(), height()));
    // Integer division keeps modules equally sized: 29 modules in a 200 by 220 item get 6 pixels
    // each, so 174 are drawn at offset (13, 23). An item smaller than the symbol still gets 1
    // pixel per module and is overdrawn.
    const int moduleSize = qMax(1, side / m_modules.width());
    const int drawn = moduleSize * m_modules.width();
    const QRect target((static_cast<int>(width()) - drawn) / 2,
                       (static_cast<int>(height()) - drawn) / 2, drawn, drawn);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, m_modules);
}
