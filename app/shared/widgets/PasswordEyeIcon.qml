import QtQuick
import QtQuick.Shapes
import Varmesh.Widgets

// The password field's eye: open while the password shows, crossed while it is hidden.
Item {
    id: root

    property bool crossed: true
    property color color: FormStyles.grey

    implicitWidth: 20
    implicitHeight: 20

    Shape {
        anchors.fill: parent

        ShapePath {
            strokeColor: root.color
            strokeWidth: 1.6
            fillColor: "transparent"
            startX: 1.5
            startY: 10
            PathQuad { x: 18.5; y: 10; controlX: 10; controlY: 0 }
            PathQuad { x: 1.5; y: 10; controlX: 10; controlY: 20 }
        }

        ShapePath {
            strokeColor: root.color
            strokeWidth: 1.6
            fillColor: "transparent"

            PathAngleArc {
                centerX: 10
                centerY: 10
                radiusX: 3
                radiusY: 3
                startAngle: 0
                sweepAngle: 360
            }
        }

        ShapePath {
            strokeColor: root.crossed ? root.color : "transparent"
            strokeWidth: 1.6
            capStyle: ShapePath.RoundCap
            startX: 3
            startY: 17
            PathLine { x: 17; y: 3 }
        }
    }
}
