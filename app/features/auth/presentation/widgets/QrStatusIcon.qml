import QtQuick
import QtQuick.Shapes

// The marks of the QR panel's overlays: a green check in a circle, or a refresh arrow.
Item {
    id: root

    // "check" or "refresh".
    property string kind: "check"
    property color color: kind === "check" ? "#16A34A" : "#0D9488"

    implicitWidth: 40
    implicitHeight: 40

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.color
        visible: root.kind === "check"
    }

    Shape {
        anchors.fill: parent
        visible: root.kind === "check"

        ShapePath {
            strokeColor: "white"
            strokeWidth: 3
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: root.width * 0.28
            startY: root.height * 0.52
            PathLine { x: root.width * 0.44; y: root.height * 0.67 }
            PathLine { x: root.width * 0.73; y: root.height * 0.36 }
        }
    }

    Shape {
        anchors.fill: parent
        visible: root.kind === "refresh"

        ShapePath {
            strokeColor: root.color
            strokeWidth: 3
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap

            PathAngleArc {
                centerX: root.width / 2
                centerY: root.height / 2
                radiusX: root.width * 0.36
                radiusY: root.height * 0.36
                startAngle: -60
                sweepAngle: 300
            }
        }

        ShapePath {
            strokeWidth: 0
            strokeColor: "transparent"
            fillColor: root.color
            startX: root.width * 0.68
            startY: root.height * 0.06
            PathLine { x: root.width * 0.90; y: root.height * 0.22 }
            PathLine { x: root.width * 0.62; y: root.height * 0.34 }
            PathLine { x: root.width * 0.68; y: root.height * 0.06 }
        }
    }
}
