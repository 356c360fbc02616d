import QtQuick
import QtQuick.Controls.Material

// A tab that reacts to the pointer with a ground every renderer draws inside the tab.
TabButton {
    id: control

    background: PressHighlight {
        control: control
        implicitHeight: control.Material.touchTarget
    }
}
