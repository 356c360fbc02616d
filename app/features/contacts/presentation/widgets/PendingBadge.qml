import QtQuick
import Varmesh.Theme
import Varmesh.Widgets

// A small red pill with a count in bold white.
Rectangle {
    id: root

    property string text: ""

    implicitWidth: Math.max(16, label.implicitWidth + 8)
    implicitHeight: 16
    radius: height / 2
    color: AppTheme.error

    AppText {
        id: label
        objectName: "pendingBadgeText"
        anchors.centerIn: parent
        text: root.text
        textStyle: ({ pixelSize: 10, weight: Font.Bold, color: AppTheme.white })
        wrapMode: Text.NoWrap
    }
}
