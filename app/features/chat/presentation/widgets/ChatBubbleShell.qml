import QtQuick
import Varmesh.Theme
import Varmesh.Widgets

// The look of a message bubble: corners of 14 except the lower one on the avatar's side (4),
// light teal for the user's own messages and light grey for others, and, while the message is
// highlighted, an amber border with a soft amber glow. Changes of look take 220 ms.
Item {
    id: shell

    property bool isSelf: false
    property bool highlighted: false
    property color fillColor: isSelf ? AppTheme.primaryContainer : AppTheme.secondaryContainer

    SoftShadow {
        anchors.fill: parent
        radius: 14
        blur: 10
        offsetY: 0
        color: Qt.rgba(AppTheme.messageHighlight.r, AppTheme.messageHighlight.g,
                       AppTheme.messageHighlight.b, 0.25)
        opacity: shell.highlighted ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation {
                duration: 220
            }
        }
    }

    RoundedImage {
        objectName: "bubbleBackground"
        anchors.fill: parent
        radius: 14
        bottomLeftRadius: shell.isSelf ? -1 : 4
        bottomRightRadius: shell.isSelf ? 4 : -1
        color: shell.fillColor
        borderWidth: 2
        borderColor: Qt.rgba(AppTheme.messageHighlight.r, AppTheme.messageHighlight.g,
                             AppTheme.messageHighlight.b, shell.highlighted ? 1 : 0)

        Behavior on borderColor {
            ColorAnimation {
                duration: 220
            }
        }
    }
}
