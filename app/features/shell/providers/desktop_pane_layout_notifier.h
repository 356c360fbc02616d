#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/shell/models/desktop_pane_layout.h"

// The shell's pane widths, changed only by dragging the two handles.
class DesktopPaneLayoutNotifier final : public Notifier<DesktopPaneLayout> {
    Q_OBJECT
    Q_PROPERTY(DesktopPaneLayout state READ state NOTIFY changed)

public:
    static constexpr double kCollapsedNavWidth = 72.0;
    static constexpr double kExpandedNavWidth = 220.0;
    // A rail dragged narrower than this collapses; at this width or wider it expands.
    static constexpr double kNavCollapseBelow = 146.0;
    static constexpr double kMinMiddleWidth = 300.0;
    static constexpr double kMaxMiddleWidth = 560.0;

    // `x` is the rail's would-be width; only the collapsed flag follows it.
    void dragNavTo(double x);
    // `x` is the middle pane's would-be width, kept within its limits.
    void dragMiddleTo(double x);

protected:
    DesktopPaneLayout build(Ref& ref) override;
};

extern const Provider<DesktopPaneLayoutNotifier> desktopPaneLayoutProvider;
