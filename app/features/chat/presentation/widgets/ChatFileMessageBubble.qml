import QtQuick
import Varmesh.Chat
import Varmesh.Theme
import Varmesh.Widgets

// A file message in the row frame: a bubble 62 % of the window wide with the file's tile, its
// name on one line and its size. A tap downloads the file and opens it.
ChatRowBase {
    id: row

    required property bool isSelf
    required property string senderName
    required property string avatarUrl
    required property string avatarInitial
    required property bool showSenderName
    required property bool showTime
    required property string timeText
    required property bool highlighted
    required property string fileName
    required property string fileSizeText
    required property color fileColor

    ChatMessageRowFrame {
        id: frame
        width: row.width
        isSelf: row.isSelf
        senderName: row.senderName
        avatarUrl: row.avatarUrl
        avatarInitial: row.avatarInitial
        showSenderName: row.showSenderName
        showTime: row.showTime
        timeText: row.timeText
        avatarTappable: row.pageState ? row.pageState.profilePageAvailable : false
        columnWidth: Math.max(0, Math.min(row.windowWidth * 0.62, row.width - 12 - 38 - 8 - 12))
        onAvatarTapped: row.pageState.openSenderProfile(row.index)

        ChatBubbleShell {
            objectName: "fileBubble"
            anchors.left: parent.left
            width: frame.columnWidth
            height: 64
            isSelf: row.isSelf
            highlighted: row.highlighted

            ChatFileIcon {
                id: icon
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                tint: row.fileColor
            }

            Column {
                anchors.left: icon.right
                anchors.leftMargin: 10
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Text {
                    objectName: "fileName"
                    width: parent.width
                    text: row.fileName
                    color: AppTheme.ink
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                Text {
                    width: parent.width
                    text: row.fileSizeText
                    color: AppTheme.tertiaryText
                    font.pixelSize: 12
                }
            }

            TapHandler {
                cursorShape: Qt.PointingHandCursor
                onTapped: {
                    if (!menuGesture.longPressed)
                        row.pageState.openFile(row.index)
                }
            }

            ChatMenuGesture {
                id: menuGesture
                row: row
                isSelf: row.isSelf
            }
        }
    }
}
