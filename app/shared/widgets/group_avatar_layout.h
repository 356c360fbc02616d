#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Where the member tiles of a composed group avatar go inside a square of side `side`, with
// `gap` between them: two members side by side at full height, three with the first centred at
// the top and the others below, four or more in a two-by-two grid of the first four.
class GroupAvatarLayout final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static constexpr int kMaxTiles = 4;

    // Empty for fewer than two members.
    static QList<QRectF> tiles(int memberCount, qreal side, qreal gap);

    // The same for QML: one object per tile with x, y, width, height and, for each corner of
    // the square that the tile covers (topLeft, topRight, bottomLeft, bottomRight), true, so the
    // tile can round that corner like the square.
    Q_INVOKABLE QVariantList tileRects(int memberCount, qreal side, qreal gap) const;
};
