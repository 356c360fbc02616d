import QtQuick
import Varmesh.Theme
import Varmesh.Widgets

// The look of a message bubble: corners of 14 except the lower one on the avatar's side (4),
// light teal for the user's own messages and light grey for others, and, while the message is
// highlighted, an amber border with a soft amber glow. Changes of look take 220 ms. The plain
// look is two rectangles; the highlight is built only while it shows, so that rows built while
// scrolling stay cheap.
Item {
    id: shell

    property bool isSelf: false
    property bool highlighted: false
    property color fillColor: isSelf ? AppTheme.primaryContainer : AppTheme.secondaryContainer
    // What the bubble holds is laid out left to right whichever side the row is on: the row's
    // mirroring places the bubble, not its content.
    default property alias content: inner.data

    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        Rectangle {
            objectName: "bubbleBackground"
            anchors.fill: parent
            radius: 14
            color: shell.fillColor
        }

        // The corner on the avatar's side is less round.
        Rectangle {
            width: 14
            height: 14
            anchors.bottom: parent.bottom
            anchors.left: shell.isSelf ? undefined : parent.left
            anchors.right: shell.isSelf ? parent.right : undefined
            radius: 4
            color: shell.fillColor
        }

        ChatHighlightFrame {
            radius: 14
            isSelf: shell.isSelf
            shown: shell.highlighted
        }
    }

    Item {
        id: inner
        anchors.fill: parent
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
    }
}
