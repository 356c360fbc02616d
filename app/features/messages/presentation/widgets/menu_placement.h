#pragma once

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where an anchored menu panel goes, in window coordinates: under the anchor (8 apart), or over
// it when there is no room below; moved in from the right edge; and never closer than 8 to the
// window's edges inside its safe-area insets.
QPointF resolveMenuPlacement(const QRectF& anchor, const QSizeF& panel, const QMarginsF& insets,
                             const QSizeF& window);
