import QtQuick
import Varmesh.Theme
import Varmesh.Widgets

// An unread count in white on a pill of the error colour, at least 18 wide; nothing without a
// text.
Rectangle {
    id: root
    objectName: "navBadge"

    property string text: ""

    visible: text.length > 0
    implicitWidth: Math.max(18, label.implicitWidth + 10)
    implicitHeight: 18
    radius: height / 2
    color: AppTheme.error

    AppText {
        id: label
        anchors.centerIn: parent
        text: root.text
        wrapMode: Text.NoWrap
        textStyle: ({
                pixelSize: 11,
                weight: Font.DemiBold,
                color: AppTheme.white
            })
    }
}
