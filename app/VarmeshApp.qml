import QtQuick
import QtQuick.Controls.Material

Rectangle {
    id: root
    color: "#FFFFFF"

    Label {
        anchors.centerIn: parent
        text: "Varmesh"
        font.pixelSize: 28
        font.weight: Font.DemiBold
        color: "#1F2933"
    }
}
