import QtQuick
import Varmesh.Theme

// A strip 7 wide between two panes with a 1-pixel divider in its middle. A horizontal drag
// anywhere on it reports its start and then each movement since the last update, measured in
// the window, so the strip moving with the pane it resizes does not distort the movement.
Item {
    id: root

    signal dragStarted
    signal dragUpdated(real dx)

    property real lastX: 0

    function moveTo(x) {
        if (x !== lastX) {
            const dx = x - lastX
            lastX = x
            dragUpdated(dx)
        }
    }

    implicitWidth: 7

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 1
        height: parent.height
        color: AppTheme.border
    }

    HoverHandler {
        cursorShape: Qt.SplitHCursor
    }

    DragHandler {
        id: drag
        target: null
        xAxis.enabled: true
        yAxis.enabled: false
        cursorShape: Qt.SplitHCursor

        onActiveChanged: {
            if (active) {
                root.lastX = centroid.scenePressPosition.x
                root.dragStarted()
                root.moveTo(centroid.scenePosition.x)
            }
        }
        onCentroidChanged: {
            if (active)
                root.moveTo(centroid.scenePosition.x)
        }
    }
}
