import QtQuick
import QtQuick.Controls.Material

// A tool button that reacts to the pointer with a round ground every renderer draws inside it.
ToolButton {
    id: control

    background: PressHighlight {
        control: control
        implicitWidth: control.Material.touchTarget
        implicitHeight: control.Material.touchTarget
        radius: Math.min(width, height) / 2
    }
}
