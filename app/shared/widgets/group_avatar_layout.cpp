/*
 * Computes tile rectangles for a group avatar and converts them into maps that QML can read.
 * tileRects takes its geometry from tiles and adds the corner flags.
 */
#include "shared/widgets/group_avatar_layout.h"

#include <QVariantMap>

QList<QRectF> GroupAvatarLayout::tiles(int memberCount, qreal side, qreal gap)
{
    // With side 40 and gap 2, tile is 19 and second is 21, so the second tile ends at 40.
    const qreal tile = (side - gap) / 2;
    const qreal second = tile + gap;
    if (memberCount < 2) {
        return {};
    }
    if (memberCount == 2) {
        return {QRectF(0, 0, tile, side), QRectF(second, 0, tile, side)};
    }
    if (memberCount == 3) {
        // With the same numbers the top tile starts at x = 10.5 and ends at 29.5, so it touches no
        // corner of the square.
        return {QRectF((side - tile) / 2, 0, tile, tile), QRectF(0, second, tile, tile),
                QRectF(second, second, tile, tile)};
    }
    return {QRectF(0, 0, tile, tile), QRectF(second, 0, tile, tile), QRectF(0, second, tile, tile),
            QRectF(second, second, tile, tile)};
}

QVariantList GroupAvatarLayout::tileRects(int memberCount, qreal side, qreal gap) const
{
    QVariantList rects;
    for (const QRectF& rect : tiles(memberCount, side, gap)) {
        const bool left = qFuzzyIsNull(rect.left());
        const bool top = qFuzzyIsNull(rect.top());
        // The right edge comes from a division and additions, so rounding may leave it a hair off
        // side; an exact comparison could lose the corner.
        const bool right = qFuzzyCompare(rect.right(), side);
        const bool bottom = qFuzzyCompare(rect.bottom(), side);
        rects.append(QVariantMap{{QStringLiteral("x"), rect.x()},
                                 {QStringLiteral("y"), rect.y()},
                                 {QStringLiteral("width"), rect.width()},
                                 {QStringLiteral("height"), rect.height()},
                                 {QStringLiteral("topLeft"), top && left},
                                 {QStringLiteral("topRight"), top && right},
                                 {QStringLiteral("bottomLeft"), bottom && left},
                                 {QStringLiteral("bottomRight"), bottom && right}});
    }
    return rects;
}
