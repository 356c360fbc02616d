import QtQuick
import Varmesh.Chat
import Varmesh.L10n
import Varmesh.Theme

// A merged-forward message in the row frame: a card as wide as its content needs (at most 62 %
// of the window) with the history's title, up to three abstract lines, a thin line and "Chat
// History". A tap opens the history; a long press or a secondary click asks for the menu.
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
    required property string mergedTitle
    required property var mergedAbstracts

    readonly property real maxCardWidth: Math.max(0, Math.min(row.windowWidth * 0.62,
                                                              row.width - 12 - 38 - 8 - 12))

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
        columnWidth: row.maxCardWidth
        onAvatarTapped: row.pageState.openSenderProfile(row.index)

        ChatBubbleShell {
            id: card
            objectName: "mergerBubble"
            anchors.left: parent.left
            width: Math.min(row.maxCardWidth, Math.max(160, cardColumn.implicitWidth + 24))
            height: cardColumn.implicitHeight + footer.implicitHeight + 29
            isSelf: row.isSelf
            highlighted: row.highlighted

            Column {
                id: cardColumn
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.topMargin: 10
                anchors.leftMargin: 12
                spacing: 4

                Text {
                    objectName: "mergerTitle"
                    width: Math.min(implicitWidth, row.maxCardWidth - 24)
                    text: row.mergedTitle
                    color: AppTheme.ink
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                Repeater {
                    model: row.mergedAbstracts
                    Text {
                        required property string modelData
                        objectName: "mergerAbstract"
                        width: Math.min(implicitWidth, row.maxCardWidth - 24)
                        text: modelData
                        color: AppTheme.tertiaryText
                        font.pixelSize: 12
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }

            Rectangle {
                id: divider
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.top: cardColumn.bottom
                anchors.topMargin: 6
                height: 1
                color: AppTheme.border
            }

            Text {
                id: footer
                anchors.left: divider.left
                anchors.top: divider.bottom
                anchors.topMargin: 4
                text: AppTexts.texts.text("chatMergedHistoryTitle")
                color: AppTheme.tertiaryText
                font.pixelSize: 11
            }

            TapHandler {
                cursorShape: Qt.PointingHandCursor
                onTapped: {
                    if (!menuGesture.longPressed && row.pageState)
                        row.pageState.requestMergedHistory(row.index)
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
