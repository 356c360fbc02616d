import QtQuick
import QtQuick.Shapes
import Varmesh.Theme

// An indeterminate circular progress indicator: a turning arc of `strokeWidth` in `color`, the
// theme's brand colour unless the user of the spinner says otherwise.
Item {
    id: root

    property color color: AppTheme.brand
    property real strokeWidth: 2
    property int size: 20

    implicitWidth: size
    implicitHeight: size

    Shape {
        id: ring
        anchors.fill: parent

        ShapePath {
            strokeColor: root.color
            strokeWidth: root.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap

            PathAngleArc {
                centerX: root.width / 2
                centerY: root.height / 2
                radiusX: (root.width - root.strokeWidth) / 2
                radiusY: (root.height - root.strokeWidth) / 2
                startAngle: 0
                sweepAngle: 270
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.visible
        }
    }
}
