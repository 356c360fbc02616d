import QtQuick
import QtQuick.Controls.Material

// A list row that reacts to the pointer with a ground every renderer draws inside the row.
ItemDelegate {
    id: control

    background: PressHighlight {
        control: control
        implicitHeight: control.Material.delegateHeight
    }
}
