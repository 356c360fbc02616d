import QtQuick
import Varmesh.Chat
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// A shared contact card in the row frame: a bubble 60 % of the window wide with the card's
// avatar and nickname, a thin line and "Contact Card". A tap opens the person's profile once
// profiles can be shown.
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
    required property string cardNickname
    required property string cardAvatarUrl
    required property string cardInitial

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
        columnWidth: Math.max(0, Math.min(row.windowWidth * 0.60, row.width - 12 - 38 - 8 - 12))
        onAvatarTapped: row.pageState.openSenderProfile(row.index)

        ChatBubbleShell {
            objectName: "contactCardBubble"
            anchors.left: parent.left
            width: frame.columnWidth
            height: cardColumn.implicitHeight + 20
            isSelf: row.isSelf
            highlighted: row.highlighted

            Column {
                id: cardColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 10
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 8

                Row {
                    width: parent.width
                    spacing: 10

                    Item {
                        width: 40
                        height: 40

                        Rectangle {
                            anchors.fill: parent
                            radius: 8
                            color: AppTheme.border
                            visible: cardImage.status !== RoundedImage.Ready
                        }

                        Text {
                            anchors.centerIn: parent
                            visible: cardImage.status !== RoundedImage.Ready
                            text: row.cardInitial
                            color: AppTheme.secondaryText
                            font.pixelSize: 13
                            font.bold: true
                        }

                        RoundedImage {
                            id: cardImage
                            anchors.fill: parent
                            radius: 8
                            source: row.cardAvatarUrl
                        }
                    }

                    Text {
                        objectName: "cardNickname"
                        width: parent.width - 50
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.cardNickname
                        color: AppTheme.ink
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }

                Rectangle {
                    width: parent.width
                    height: 1
                    color: AppTheme.border
                }

                Text {
                    text: AppTexts.texts.text("chatContactCardLabel")
                    color: AppTheme.tertiaryText
                    font.pixelSize: 11
                }
            }

            TapHandler {
                enabled: row.pageState ? row.pageState.profilePageAvailable : false
                cursorShape: Qt.PointingHandCursor
                onTapped: {
                    if (!menuGesture.longPressed)
                        row.pageState.openContactCard(row.index)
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
