import QtQuick
import Varmesh.Chat
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The frame of an ordinary message row: a peer's message at the left with its avatar first, the
// user's own at the right with the avatar last (the same layout mirrored). Beside the avatar, the
// message column: the sender's name for a peer in a group, the content (this frame's children),
// and the detail time when it is shown.
Item {
    id: frame

    property bool isSelf: false
    property string senderName: ""
    property string avatarUrl: ""
    property string avatarInitial: ""
    property bool showSenderName: false
    property bool showTime: false
    property string timeText: ""
    property bool avatarTappable: false
    // The widest the message column may be.
    property real columnWidth: 0
    default property alias content: contentColumn.data

    signal avatarTapped()

    LayoutMirroring.enabled: isSelf
    LayoutMirroring.childrenInherit: true

    implicitHeight: Math.max(avatar.height, messageColumn.implicitHeight) + 12

    ChatMessageAvatar {
        id: avatar
        objectName: "messageAvatar"
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.top: parent.top
        anchors.topMargin: 6
        initial: frame.avatarInitial
        isSelf: frame.isSelf
        avatarUrl: frame.avatarUrl
        tappable: frame.avatarTappable
        onTapped: frame.avatarTapped()
    }

    Column {
        id: messageColumn
        anchors.left: avatar.right
        anchors.leftMargin: 8
        anchors.top: avatar.top
        width: frame.columnWidth
        spacing: 4

        Text {
            objectName: "senderName"
            width: parent.width
            visible: !frame.isSelf && frame.showSenderName && frame.senderName.length > 0
            // A hidden text is not laid out at all.
            text: visible ? frame.senderName : ""
            color: AppTheme.tertiaryText
            font.pixelSize: 12
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Column {
            id: contentColumn
            width: parent.width
            spacing: 4
        }

        Text {
            objectName: "detailTime"
            width: parent.width
            visible: frame.showTime && frame.timeText.length > 0
            text: visible ? frame.timeText : ""
            color: AppTheme.tertiaryText
            font.pixelSize: 11
        }
    }
}
