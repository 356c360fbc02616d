import QtQuick
import Varmesh.Theme

// A red pill with a count text in white (size 10), at least 18 wide.
Rectangle {
    id: root

    property string text: ""

    implicitWidth: Math.max(18, label.implicitWidth + 10)
    implicitHeight: 18
    radius: height / 2
    color: AppTheme.error

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        color: AppTheme.white
        font.family: AppTheme.fontFamily
        font.pixelSize: 10
        font.weight: Font.DemiBold
    }
}
