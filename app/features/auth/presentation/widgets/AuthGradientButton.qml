import QtQuick
import QtQuick.Controls.Material
import Varmesh.Widgets

// The sign-in pages' submit button: full width, 44 high, corners 10, a gradient from sky blue
// #38BDF8 to teal #14B8A6 across it; while busy a white spinner stands in for the label, taps do
// nothing and the button is drawn at 60 % opacity.
AbstractButton {
    id: root

    property string label: ""
    property bool busy: false

    // A tap while not busy.
    signal submitted()

    implicitHeight: 44
    opacity: busy ? 0.6 : 1.0
    hoverEnabled: true

    background: Rectangle {
        radius: 10
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "#38BDF8" }
            GradientStop { position: 1.0; color: "#14B8A6" }
        }

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "white"
            opacity: root.pressed && !root.busy ? 0.12 : (root.hovered && !root.busy ? 0.06 : 0)
        }
    }

    contentItem: Item {
        AppText {
            anchors.centerIn: parent
            visible: !root.busy
            text: root.label
            textStyle: ({ pixelSize: 15, weight: Font.DemiBold, color: "white" })
        }

        AppSpinner {
            anchors.centerIn: parent
            visible: root.busy
            size: 20
            strokeWidth: 2
            color: "white"
        }
    }

    // Taps while busy do nothing.
    onClicked: {
        if (!busy)
            root.submitted()
    }
}
