import QtQuick
import QtQuick.Controls.Material
import Varmesh.ChatForward
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The records inside a merged-forward message: a spinner while they load, the failure, "Chat
// History" when there are none, else one row each (sender in teal, time, and the content: text
// bubble, picture or file card). A secondary click on a content opens the record's menu; a
// requested translation shows under the text.
Item {
    id: view

    required property var message
    readonly property alias viewState: historyState
    readonly property string title: historyState.title

    ChatMergedHistoryViewState {
        id: historyState
        message: view.message
        view: view
    }

    Component.onCompleted: historyState.load()

    AppSpinner {
        objectName: "mergedLoading"
        anchors.centerIn: parent
        visible: historyState.status === ChatMergedHistoryViewState.Loading
    }

    AppText {
        objectName: "mergedStatusText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        visible: historyState.status === ChatMergedHistoryViewState.Failed
                 || historyState.status === ChatMergedHistoryViewState.Empty
        text: historyState.status === ChatMergedHistoryViewState.Failed
              ? AppTexts.texts.text("chatMergedLoadFailed")
              : AppTexts.texts.text("chatMergedHistoryTitle")
        variant: AppTextVariant.Hint
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    ListView {
        id: recordList
        objectName: "mergedRecords"
        anchors.fill: parent
        visible: historyState.status === ChatMergedHistoryViewState.List
        model: historyState.records
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        readonly property real windowWidth: Window.width > 0 ? Window.width : width

        WheelStepScroller {
            flickable: recordList
        }

        delegate: Column {
            id: record
            required property int index
            required property int kind
            required property string senderName
            required property string timeText
            required property string text
            required property bool translatable
            required property string translationStatus
            required property string translatedText
            required property string translationError
            required property bool translationExpanded
            required property string fileName
            required property string fileSizeText
            required property string fileId
            required property string fileConversationId
            required property string fileChecksum
            required property string filePublicUrl

            objectName: "mergedRecord"
            width: ListView.view.width
            topPadding: 10
            bottomPadding: 10
            leftPadding: 16
            rightPadding: 16
            spacing: 6

            function menuAt(content, x, y, translated) {
                const topLeft = content.mapToItem(null, 0, 0)
                const pointer = content.mapToItem(null, x, y)
                historyState.openMenu(record.index,
                                      Qt.rect(topLeft.x, topLeft.y, content.width, content.height),
                                      pointer, translated || "")
            }

            Rectangle {
                visible: record.index > 0
                x: -16
                y: -10
                width: record.width
                height: 1
                color: AppTheme.border
            }

            Row {
                width: record.width - 32
                spacing: 8

                Text {
                    width: Math.min(implicitWidth, parent.width - timeLabel.implicitWidth - 8)
                    text: record.senderName
                    color: AppTheme.brand
                    font.pixelSize: 13
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                Text {
                    id: timeLabel
                    visible: record.timeText.length > 0
                    text: record.timeText
                    color: AppTheme.tertiaryText
                    font.pixelSize: 11
                    anchors.baseline: parent.children[0].baseline
                }
            }

            // Text records.
            Rectangle {
                id: textBubble
                objectName: "mergedTextBubble"
                visible: record.kind === ChatMergedRecordModel.Text
                width: Math.min(textColumn.implicitWidth + 24, recordList.windowWidth * 0.75,
                                record.width - 32)
                height: textColumn.implicitHeight + 16
                radius: 14
                color: AppTheme.secondaryContainer

                Column {
                    id: textColumn
                    x: 12
                    y: 8
                    width: textBubble.width - 24
                    spacing: 6

                    TextEdit {
                        objectName: "mergedText"
                        width: Math.min(implicitWidth, recordList.windowWidth * 0.75 - 24,
                                        record.width - 56)
                        text: record.text
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        color: AppTheme.ink
                        font.pixelSize: 14
                    }

                    Rectangle {
                        visible: translationText.visible
                        width: parent.width
                        height: 1
                        color: AppTheme.border
                    }

                    TextEdit {
                        id: translationText
                        objectName: "mergedTranslation"
                        visible: record.translationExpanded && record.translationStatus !== "idle"
                                 && record.translationStatus !== "skipped"
                        width: Math.min(implicitWidth, recordList.windowWidth * 0.75 - 24,
                                        record.width - 56)
                        text: record.translationStatus === "done" ? record.translatedText
                              : record.translationStatus === "error" ? record.translationError
                              : AppTexts.texts.text("chatMergedTranslating")
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        color: record.translationStatus === "error" ? AppTheme.error
                                                                     : AppTheme.secondaryText
                        font.pixelSize: 13
                    }
                }

                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: eventPoint => {
                        const p = eventPoint.position
                        const onTranslation = translationText.visible
                            && record.translationStatus === "done"
                            && p.y >= textColumn.y + translationText.y
                        record.menuAt(textBubble, p.x, p.y,
                                      onTranslation ? record.translatedText : "")
                    }
                }
                TapHandler {
                    onLongPressed: record.menuAt(textBubble, point.position.x, point.position.y, "")
                }
            }

            // Picture records.
            Rectangle {
                id: imageBox
                objectName: "mergedImage"
                visible: record.kind === ChatMergedRecordModel.Image
                width: Math.min(recordList.windowWidth * 0.5, record.width - 32)
                height: picture.status === RoundedImage.Ready ? Math.min(200, width * 0.75) : 120
                radius: 8
                color: AppTheme.secondaryContainer

                ChatImageSource {
                    id: imageSource
                    fileId: record.kind === ChatMergedRecordModel.Image ? record.fileId : ""
                    fileName: record.fileName
                    checksum: record.fileChecksum
                    conversationId: record.fileConversationId
                    publicUrl: record.filePublicUrl
                    Component.onCompleted: resolve()
                }

                RoundedImage {
                    id: picture
                    anchors.fill: parent
                    radius: 8
                    source: imageSource.url
                }

                AppSpinner {
                    anchors.centerIn: parent
                    size: 20
                    visible: imageSource.loading
                             || (!imageSource.failed && picture.status === RoundedImage.Loading)
                }

                Text {
                    objectName: "mergedImageFailed"
                    anchors.centerIn: parent
                    visible: imageSource.failed || (!imageSource.loading
                                                    && imageSource.url.toString().length === 0)
                    text: AppTexts.texts.text("chatMergedImageFailed")
                    color: AppTheme.tertiaryText
                    font.pixelSize: 12
                }

                TapHandler {
                    onTapped: historyState.openImage(record.index)
                }
                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: eventPoint => record.menuAt(imageBox, eventPoint.position.x,
                                                          eventPoint.position.y, "")
                }
            }

            // File records.
            Rectangle {
                id: fileCard
                objectName: "mergedFile"
                visible: record.kind === ChatMergedRecordModel.File
                width: Math.min(recordList.windowWidth * 0.7, record.width - 32, 320)
                height: 64
                radius: 8
                color: AppTheme.surface
                border.width: 1
                border.color: AppTheme.border

                ChatFileIcon {
                    id: fileIcon
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                }

                Column {
                    anchors.left: fileIcon.right
                    anchors.leftMargin: 10
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2

                    Text {
                        width: parent.width
                        text: record.fileName
                        color: AppTheme.ink
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        text: record.fileSizeText
                        color: AppTheme.tertiaryText
                        font.pixelSize: 12
                    }
                }

                TapHandler {
                    cursorShape: Qt.PointingHandCursor
                    onTapped: historyState.openFile(record.index)
                }
                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: eventPoint => record.menuAt(fileCard, eventPoint.position.x,
                                                          eventPoint.position.y, "")
                }
            }
        }
    }
}
