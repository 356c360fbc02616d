import QtQuick
import QtQuick.Controls.Material

// The picked contacts as a horizontal strip of chips, in picking order; `removeAt(index)` asks
// to unpick one.
ListView {
    id: strip

    signal removeAt(int index)

    objectName: "chipStrip"
    orientation: ListView.Horizontal
    implicitHeight: 90
    spacing: 8
    leftMargin: 16
    rightMargin: 16
    clip: true
    visible: count > 0

    delegate: SelectedContactChip {
        required property int index
        objectName: "selectedChip"
        onRemoveRequested: strip.removeAt(index)
    }
}
