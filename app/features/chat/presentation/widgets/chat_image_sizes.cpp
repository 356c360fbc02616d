/*
 * Keeps one process-wide table of image sizes by key and computes the scaled size of a thumbnail.
 */
#include "features/chat/presentation/widgets/chat_image_sizes.h"

#include <QHash>

#include <algorithm>

namespace {

QHash<QString, QSize>& sizes()
{
    static QHash<QString, QSize> cache;
    return cache;
}

} // namespace

QSize ChatImageSizes::sizeOf(const QString& key)
{
    return key.isEmpty() ? QSize() : sizes().value(key);
}

void ChatImageSizes::remember(const QString& key, const QSize& size)
{
    if (!key.isEmpty() && size.width() > 0 && size.height() > 0) {
        sizes().insert(key, size);
    }
}

QSizeF ChatImageSizes::thumbnailSize(const QSize& natural, const QSizeF& box)
{
    if (natural.width() <= 0 || natural.height() <= 0) {
        return box;
    }
    // The tighter side decides: 800 by 400 in a box of 200 by 200 gives min(0.25, 0.5) = 0.25, so
    // 200 by 100.
    const qreal scale = std::min(box.width() / natural.width(), box.height() / natural.height());
    if (scale >= 1) {
        return QSizeF(natural);
    }
    return QSizeF(natural.width() * scale, natural.height() * scale);
}
