import QtQuick
import QtQuick.Controls.impl
import Varmesh.Chat
import Varmesh.L10n
import Varmesh.Theme

// A text message (and any message without a view of its own) in the row frame: the bubble with
// the text content, "Read" with a double check under the user's own message once the peer read
// it, and, left of an own message whose send failed, a red mark that sends it again. A tap on
// the bubble shows or hides the detail time; the text can be selected with the mouse.
ChatRowBase {
    id: row

    required property bool isSelf
    required property string text
    required property string mentionRichText
    required property string senderName
    required property string avatarUrl
    required property string avatarInitial
    required property bool showSenderName
    required property bool showTime
    required property string timeText
    required property bool highlighted
    required property bool sendFailed
    required property bool readShown
    required property bool translatable
    required property var translation
    required property bool comparisonExpanded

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
        columnWidth: Math.max(0, Math.min(row.windowWidth * 0.62, row.width - 12 - 38 - 8 - 40))
        onAvatarTapped: row.pageState.openSenderProfile(row.index)

        Row {
            anchors.left: parent.left
            spacing: 6

            ChatBubbleShell {
                id: shell
                objectName: "textBubble"
                isSelf: row.isSelf
                highlighted: row.highlighted
                width: content.width + 24
                height: content.height + 16

                ChatTextContent {
                    id: content
                    x: 12
                    y: 8
                    LayoutMirroring.enabled: false
                    maxWidth: frame.columnWidth - 24
                    text: row.text
                    mentionRichText: row.mentionRichText
                    isSelf: row.isSelf
                    translatable: row.translatable
                    translation: row.translation
                    comparisonExpanded: row.comparisonExpanded
                    pageState: row.pageState
                    rowIndex: row.index
                    messageKey: row.messageKey
                }

                // Over the text, so that a tap toggles the time while a drag selects.
                Item {
                    anchors.fill: parent
                    TapHandler {
                        gesturePolicy: TapHandler.DragThreshold
                        onTapped: {
                            if (!menuGesture.longPressed)
                                row.pageState.toggleTime(row.index)
                        }
                    }
                }

                ChatMenuGesture {
                    id: menuGesture
                    row: row
                    bubble: shell
                    isSelf: row.isSelf
                    withPointer: true
                    translatedTextAt: (x, y) => content.translatedTextAt(
                                          shell.mapToItem(content, x, y))
                }
            }

            Item {
                width: 20
                height: 20
                y: 6
                visible: row.isSelf && row.sendFailed

                IconImage {
                    objectName: "retryMark"
                    anchors.fill: parent
                    sourceSize: Qt.size(20, 20)
                    source: "qrc:/assets/icons/chat/error.svg"
                    color: AppTheme.error
                }

                TapHandler {
                    cursorShape: Qt.PointingHandCursor
                    onTapped: row.pageState.retrySend(row.index)
                }
            }
        }

        Row {
            objectName: "readMark"
            anchors.left: parent.left
            visible: row.isSelf && row.readShown
            spacing: 2

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: AppTexts.texts.text("chatPageRead")
                color: AppTheme.tertiaryText
                font.pixelSize: 10
            }

            IconImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                sourceSize: Qt.size(14, 14)
                source: "qrc:/assets/icons/chat/done_all.svg"
                color: AppTheme.brand
            }
        }
    }
}
