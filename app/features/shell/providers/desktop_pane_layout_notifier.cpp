/*
 * Turns the would-be widths of a drag into layout state: the rail's width becomes a collapsed
 * flag, the middle pane's is clamped, and the state is replaced only when the value differs.
 */
#include "features/shell/providers/desktop_pane_layout_notifier.h"

#include "core/state/provider_container.h"

#include <QtGlobal>

#include <cmath>

const Provider<DesktopPaneLayoutNotifier>
    desktopPaneLayoutProvider(QStringLiteral("desktopPaneLayout"),
                              [](Ref&) { return std::make_unique<DesktopPaneLayoutNotifier>(); });

DesktopPaneLayout DesktopPaneLayoutNotifier::build(Ref&)
{
    return DesktopPaneLayout{};
}

void DesktopPaneLayoutNotifier::dragNavTo(double x)
{
    // A width that is not a number (a drag that lost its origin) leaves the rail expanded.
    const bool collapsed = !std::isnan(x) && x < kNavCollapseBelow;
    if (collapsed != state().navCollapsed) {
        setState(state().copyWith(collapsed, std::nullopt));
    }
}

void DesktopPaneLayoutNotifier::dragMiddleTo(double x)
{
    // NaN compares false with everything, so clamping it gives no meaningful width; the current
    // one stays.
    if (std::isnan(x)) {
        return;
    }
    // A drag to 250 gives 300, 400 stays 400, and 700 gives 560.
    const double width = qBound(kMinMiddleWidth, x, kMaxMiddleWidth);
    if (width != state().middleWidth) {
        setState(state().copyWith(std::nullopt, width));
    }
}
