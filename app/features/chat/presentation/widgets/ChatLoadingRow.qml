import QtQuick
import Varmesh.Widgets

// The row at the top while older messages load: a spinner with 12 above and below.
Item {
    id: row

    required property int index
    property ListView listView: null

    width: listView ? listView.width : 0
    implicitHeight: 24 + spinner.height

    AppSpinner {
        id: spinner
        objectName: "loadingOlder"
        anchors.centerIn: parent
        size: 22
    }
}
