#pragma once

#include <QMetaType>

#include <optional>

// The widths of the shell's panes: whether the rail is collapsed and how wide the middle pane
// is. Kept in memory only, so every run starts with a collapsed rail and the default width.
class DesktopPaneLayout {
    Q_GADGET
    Q_PROPERTY(bool navCollapsed MEMBER navCollapsed)
    Q_PROPERTY(double middleWidth MEMBER middleWidth)

public:
    static constexpr double kDefaultMiddleWidth = 375.0;

    bool navCollapsed = true;
    double middleWidth = kDefaultMiddleWidth;

    DesktopPaneLayout copyWith(std::optional<bool> navCollapsed,
                               std::optional<double> middleWidth) const;

    bool operator==(const DesktopPaneLayout& other) const = default;
};

Q_DECLARE_METATYPE(DesktopPaneLayout)
