#include "features/messages/presentation/widgets/menu_placement.h"

namespace {

constexpr qreal kGap = 8;

} // namespace

QPointF resolveMenuPlacement(const QRectF& anchor, const QSizeF& panel, const QMarginsF& insets,
                             const QSizeF& window)
{
    qreal left = anchor.left();
    if (left + panel.width() > window.width() - insets.right() - kGap) {
        left = window.width() - insets.right() - panel.width() - kGap;
    }
    if (left < insets.left() + kGap) {
        left = insets.left() + kGap;
    }
    qreal top = anchor.bottom() + kGap;
    if (top + panel.height() > window.height() - insets.bottom() - kGap) {
        top = anchor.top() - kGap - panel.height();
    }
    if (top < insets.top() + kGap) {
        top = insets.top() + kGap;
    }
    return {left, top};
}
