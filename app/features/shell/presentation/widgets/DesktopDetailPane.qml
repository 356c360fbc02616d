import QtQuick
import Varmesh.Router
import Varmesh.Shell
import Varmesh.Theme

// The detail pane: the top page of the shared detail stack, or the empty state. Every page of the
// stack stays built with its state; only the top one is shown and gets input. Pages fill the
// pane, so a page that adapts to its size adapts to the pane.
Rectangle {
    id: pane
    objectName: "detailPane"
    color: AppTheme.surface
    clip: true

    DetailPaneEmptyState {
        anchors.fill: parent
        visible: DesktopShell.detailPane.depth === 0
    }

    NavigatorStackView {
        objectName: "detailStack"
        anchors.fill: parent
        navigator: DesktopShell.detailPane
        // A page that closes itself by popping its own view closes on the stack.
        onPoppedTo: depth => {
            while (DesktopShell.detailPane.depth > depth)
                DesktopShell.detailPane.pop()
        }
    }
}
