import QtQuick
import QtQuick.Shapes
import Varmesh.Widgets

// A globe: the mark of the language button.
Item {
    id: root

    property color color: FormStyles.slate

    implicitWidth: 16
    implicitHeight: 16

    Shape {
        anchors.fill: parent

        ShapePath {
            strokeColor: root.color
            strokeWidth: 1.3
            fillColor: "transparent"

            PathAngleArc {
                centerX: 8
                centerY: 8
                radiusX: 7
                radiusY: 7
                startAngle: 0
                sweepAngle: 360
            }
        }

        ShapePath {
            strokeColor: root.color
            strokeWidth: 1.3
            fillColor: "transparent"

            PathAngleArc {
                centerX: 8
                centerY: 8
                radiusX: 3
                radiusY: 7
                startAngle: 0
                sweepAngle: 360
            }
        }

        ShapePath {
            strokeColor: root.color
            strokeWidth: 1.3
            startX: 1
            startY: 8
            PathLine { x: 15; y: 8 }
        }
    }
}
