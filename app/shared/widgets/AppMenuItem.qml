import QtQuick
import QtQuick.Controls.Material

// A menu entry that reacts to the pointer with a ground every renderer draws inside the entry.
MenuItem {
    id: control

    background: PressHighlight {
        control: control
        implicitWidth: 200
        implicitHeight: control.Material.menuItemHeight
    }
}
