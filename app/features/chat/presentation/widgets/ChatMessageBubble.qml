import QtQuick
import QtQuick.Controls.impl
import Varmesh.Chat
import Varmesh.L10n
import Varmesh.Theme

// A text message (and any message without a view of its own) in the row frame: the bubble with
// the text content, "Read" with a double check under the user's own message once the peer read
// it, and, left of an own message whose send failed, a red mark that sends it again. A tap on
// the bubble shows or hides the detail time; the text can be selected with the mouse. A reply
// shows the message it quotes at the top of its bubble (a tap opens it). An own message's
// translation shows as a status icon beside its bubble and, expanded, the result bubble below.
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
    required property var reply
    required property bool replyUnavailable

    readonly property bool hasQuote: reply !== undefined && reply !== null
                                     && reply.messageId !== undefined
    readonly property bool ownIconShown: row.isSelf && content.display.iconState.length > 0
    // The widest a bubble may be, less the room of an own message's translation icon.
    readonly property real bubbleLimit: frame.columnWidth - (ownIconShown ? 26 : 0)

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
                width: (row.hasQuote ? row.bubbleLimit - 24 : content.width) + 24
                height: content.y + content.height + 8

                Loader {
                    id: quoteLoader
                    x: 12
                    y: 8
                    active: row.hasQuote
                    width: row.bubbleLimit - 24
                    sourceComponent: ChatReplyPreview {
                        objectName: "replyQuote"
                        width: quoteLoader.width
                        senderName: replies.quoteSenderName(row.reply)
                        previewText: row.reply.preview
                        unavailable: row.replyUnavailable
                        onTapped: replies.openReply(row.reply)

                        ChatReplyState {
                            id: replies
                            page: row.pageState
                        }
                    }
                }

                ChatTextContent {
                    id: content
                    x: 12
                    y: 8 + (quoteLoader.item ? quoteLoader.item.height + 6 : 0)
                    LayoutMirroring.enabled: false
                    maxWidth: row.bubbleLimit - 24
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
                        onTapped: eventPoint => {
                            if (menuGesture.longPressed)
                                return
                            // The quote and the translation's controls answer their own taps.
                            const at = eventPoint.position
                            if (content.takesTapAt(shell.mapToItem(content, at.x, at.y))
                                    || (quoteLoader.item && quoteLoader.item.contains(
                                            shell.mapToItem(quoteLoader.item, at.x, at.y))))
                                return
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

            // What only some rows show is made only for them.
            Loader {
                y: 6
                active: row.isSelf && row.sendFailed
                visible: active
                sourceComponent: Item {
                    width: 20
                    height: 20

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

            Loader {
                y: 6
                active: row.ownIconShown
                visible: active
                sourceComponent: ChatTranslationStatusIcon {
                    objectName: "ownTranslationIcon"
                    iconState: content.display.iconState
                    tappable: iconState !== "loading"
                    onTapped: {
                        if (iconState === "ready" || iconState === "expanded")
                            content.toggle()
                        else
                            content.translate()
                    }
                }
            }
        }

        Loader {
            objectName: "translationResult"
            anchors.left: parent.left
            active: content.display.resultShown
            visible: active
            sourceComponent: ChatTranslationResultBubble {
                objectName: "translationResultBubble"
                maxWidth: frame.columnWidth
                lines: content.display.resultLines
                loading: content.display.resultLoading
                streamText: content.display.resultStreamText
            }
        }

        Loader {
            anchors.left: parent.left
            active: row.isSelf && row.readShown
            visible: active
            sourceComponent: Row {
                objectName: "readMark"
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
}
