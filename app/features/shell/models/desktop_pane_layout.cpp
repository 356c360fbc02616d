/*
 * Derives a changed layout without touching the original; a field passed as nullopt keeps its
 * value.
 */
#include "features/shell/models/desktop_pane_layout.h"

DesktopPaneLayout DesktopPaneLayout::copyWith(std::optional<bool> navCollapsed,
                                              std::optional<double> middleWidth) const
{
    DesktopPaneLayout next = *this;
    // The parameters hide the members, hence `this->`.
    next.navCollapsed = navCollapsed.value_or(this->navCollapsed);
    next.middleWidth = middleWidth.value_or(this->middleWidth);
    return next;
}
