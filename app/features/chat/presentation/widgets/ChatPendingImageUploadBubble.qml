import QtQuick
import Varmesh.Chat
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// An own image while it uploads, at the right without avatar: the local picture in a box at most
// 42 % of the window wide and 180 high, under a dark veil with a progress ring (a spinner while
// nothing is sent yet); after a failure, a darker veil with the reason and "Retry".
ChatRowBase {
    id: row

    required property string uploadLocalPath
    required property real uploadProgress
    required property bool uploadFailed
    required property string uploadErrorText

    readonly property size box: Qt.size(Math.min(row.windowWidth * 0.42,
                                                 Math.max(0, row.width - 24)), 180)
    readonly property size shownSize: image.status === RoundedImage.Error
                                      ? box : ChatImageSizes.thumbnailSize(image.naturalSize, box)

    Item {
        width: row.width
        implicitHeight: picture.height + 12

        Item {
            id: picture
            objectName: "pendingImage"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: row.shownSize.width
            height: row.shownSize.height

            RoundedImage {
                id: image
                anchors.fill: parent
                radius: 12
                fillMode: RoundedImage.Contain
                color: AppTheme.border
                // The picture being sent is our own file, not an address from a peer.
                localFile: row.uploadLocalPath
            }

            Rectangle {
                anchors.fill: parent
                radius: 12
                color: Qt.rgba(AppTheme.mediaBackdrop.r, AppTheme.mediaBackdrop.g,
                               AppTheme.mediaBackdrop.b, row.uploadFailed ? 0.45 : 0.25)
            }

            ChatProgressRing {
                objectName: "uploadProgressRing"
                anchors.centerIn: parent
                visible: !row.uploadFailed && row.uploadProgress > 0
                value: row.uploadProgress
            }

            AppSpinner {
                anchors.centerIn: parent
                visible: !row.uploadFailed && row.uploadProgress <= 0
                color: AppTheme.white
                strokeWidth: 3
                size: 36
            }

            Column {
                anchors.centerIn: parent
                width: parent.width - 16
                spacing: 4
                visible: row.uploadFailed

                Text {
                    objectName: "uploadFailedText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: row.uploadErrorText.length > 0 ? row.uploadErrorText
                                                         : AppTexts.texts.text("chatPageUploadFailed")
                    color: AppTheme.white
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }

                AppButton {
                    objectName: "uploadRetryButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    variant: AppButtonVariant.Text
                    child: Component {
                        Text {
                            text: AppTexts.texts.text("chatPageRetry")
                            color: AppTheme.white
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                    }
                    pressAction: () => row.pageState.retryUpload(row.index)
                }
            }
        }
    }
}
