import QtQuick
import Varmesh.Chat
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// An own file while it uploads, at the right without avatar: a panel at most 62 % of the window
// wide with the file's tile, its name and "Uploading…" over a progress bar; after a failure, a
// light red panel with a grey tile, the reason in red and "Retry".
ChatRowBase {
    id: row

    required property string fileName
    required property color fileColor
    required property real uploadProgress
    required property bool uploadFailed
    required property string uploadErrorText

    readonly property real panelWidth: Math.min(row.windowWidth * 0.62, Math.max(0, row.width - 24))

    Item {
        width: row.width
        implicitHeight: panel.height + 12

        Rectangle {
            id: panel
            objectName: "pendingFile"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: row.panelWidth
            height: content.implicitHeight + 20
            radius: 14
            color: row.uploadFailed ? AppTheme.errorContainer : AppTheme.primaryContainer

            Column {
                id: content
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

                    ChatFileIcon {
                        id: icon
                        tint: row.fileColor
                    }

                    Column {
                        width: parent.width - icon.width - 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2

                        Text {
                            width: parent.width
                            text: row.fileName
                            color: AppTheme.ink
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }

                        Text {
                            objectName: "uploadStatus"
                            width: parent.width
                            text: row.uploadFailed
                                  ? (row.uploadErrorText.length > 0
                                     ? row.uploadErrorText
                                     : AppTexts.texts.text("chatPageUploadFailed"))
                                  : AppTexts.texts.text("chatPageUploading")
                            color: row.uploadFailed ? AppTheme.onErrorContainer
                                                    : AppTheme.tertiaryText
                            font.pixelSize: 12
                            wrapMode: Text.Wrap
                        }
                    }
                }

                Rectangle {
                    objectName: "uploadProgressBar"
                    visible: !row.uploadFailed
                    width: parent.width
                    height: 3
                    radius: 1.5
                    color: AppTheme.border

                    Rectangle {
                        width: parent.width * Math.max(0, Math.min(1, row.uploadProgress))
                        height: parent.height
                        radius: 1.5
                        color: AppTheme.brand
                    }
                }

                AppButton {
                    objectName: "uploadRetryButton"
                    visible: row.uploadFailed
                    variant: AppButtonVariant.Inline
                    label: AppTexts.texts.text("chatPageRetry")
                    pressAction: () => row.pageState.retryUpload(row.index)
                }
            }
        }
    }
}
