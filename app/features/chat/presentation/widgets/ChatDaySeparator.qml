import QtQuick
import Varmesh.Theme

// The day a run of messages was sent on, centred above the first of them.
Item {
    id: separator

    property string text: ""

    implicitHeight: visible ? label.implicitHeight + 18 : 0

    Text {
        id: label
        objectName: "daySeparator"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 6
        text: separator.text
        color: AppTheme.tertiaryText
        font.pixelSize: 11
    }
}
