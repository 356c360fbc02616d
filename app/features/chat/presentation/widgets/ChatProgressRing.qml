import QtQuick
import QtQuick.Shapes
import Varmesh.Theme

// A ring filled clockwise from the top by `value` (0 to 1).
Item {
    id: ring

    property real value: 0
    property color color: AppTheme.white
    property real strokeWidth: 3

    implicitWidth: 36
    implicitHeight: 36

    Shape {
        anchors.fill: parent

        ShapePath {
            strokeColor: ring.color
            strokeWidth: ring.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap

            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: (ring.width - ring.strokeWidth) / 2
                radiusY: (ring.height - ring.strokeWidth) / 2
                startAngle: -90
                sweepAngle: 360 * Math.max(0, Math.min(1, ring.value))
            }
        }
    }
}
