#pragma once

#include <QObject>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The natural sizes of chat images, measured once per run and kept for every bubble of every
// chat, so a bubble built again while scrolling takes its final size at once; and the size a
// bubble shows an image at.
class ChatImageSizes final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The measured size under `key` (the file id, or the address without one); invalid when
    // not measured.
    Q_INVOKABLE static QSize sizeOf(const QString& key);
    // A size that is not positive is not kept.
    Q_INVOKABLE static void remember(const QString& key, const QSize& size);
    // The image fitted into `box`, never enlarged; the whole box while its size is not known.
    Q_INVOKABLE static QSizeF thumbnailSize(const QSize& natural, const QSizeF& box);
};
