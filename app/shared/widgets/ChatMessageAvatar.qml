import QtQuick
import Varmesh.Theme
import Varmesh.Widgets

// The sender's tile beside a message: 38 by 38 with corners of 10, teal for the user's own
// messages and red for others, with the initial in white; the avatar image covers it once it
// has loaded, and the initial stays while it loads or when it fails. Taps reach `tapped` only
// when `tappable`.
Item {
    id: avatar

    property string initial: ""
    property bool isSelf: false
    property string avatarUrl: ""
    property bool tappable: false

    signal tapped()

    implicitWidth: 38
    implicitHeight: 38
    width: 38
    height: 38

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: avatar.isSelf ? AppTheme.brand : AppTheme.error
        visible: image.status !== RoundedImage.Ready
    }

    Text {
        objectName: "avatarInitial"
        anchors.centerIn: parent
        visible: image.status !== RoundedImage.Ready
        text: avatar.initial
        color: AppTheme.white
        font.pixelSize: 12
        font.bold: true
        maximumLineCount: 1
    }

    RoundedImage {
        id: image
        anchors.fill: parent
        radius: 10
        source: avatar.avatarUrl.trim()
    }

    TapHandler {
        enabled: avatar.tappable
        cursorShape: Qt.PointingHandCursor
        onTapped: avatar.tapped()
    }
}
