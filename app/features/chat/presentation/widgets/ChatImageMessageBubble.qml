import QtQuick
import QtQuick.Controls.impl
import Varmesh.Chat
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// An image message in the row frame: the picture fitted inside a box at most 42 % of the window
// wide and 180 high, never enlarged, with corners of 12. Until its size is known it takes the
// whole box; a grey area with a spinner shows while the address or the bytes arrive, and a
// broken-image mark when they cannot be had. A tap opens the gallery.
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
    required property string fileId
    required property string fileName
    required property string fileConversationId
    required property string fileChecksum
    required property string filePublicUrl

    readonly property size box: Qt.size(Math.min(row.windowWidth * 0.42,
                                                 Math.max(0, row.width - 12 - 38 - 8 - 12)), 180)
    // The size cache is keyed by the file id, else by the address.
    readonly property string sizeKey: fileId.length > 0 ? fileId : imageSource.url.toString()
    property size naturalSize: ChatImageSizes.sizeOf(sizeKey)
    readonly property size shownSize: imageSource.loading || imageSource.failed
                                      ? box : ChatImageSizes.thumbnailSize(naturalSize, box)

    onSizeKeyChanged: naturalSize = ChatImageSizes.sizeOf(sizeKey)

    ChatImageSource {
        id: imageSource
        fileId: row.fileId
        fileName: row.fileName
        conversationId: row.fileConversationId
        checksum: row.fileChecksum
        publicUrl: row.filePublicUrl
    }

    ChatMessageRowFrame {
        width: row.width
        isSelf: row.isSelf
        senderName: row.senderName
        avatarUrl: row.avatarUrl
        avatarInitial: row.avatarInitial
        showSenderName: row.showSenderName
        showTime: row.showTime
        timeText: row.timeText
        avatarTappable: row.pageState ? row.pageState.profilePageAvailable : false
        columnWidth: row.box.width
        onAvatarTapped: row.pageState.openSenderProfile(row.index)

        Item {
            id: frameBox
            objectName: "imageBubble"
            anchors.left: parent.left
            width: row.shownSize.width
            height: row.shownSize.height

            ChatHighlightFrame {
                radius: 12
                avatarCorner: false
                shown: row.highlighted
            }

            RoundedImage {
                id: image
                objectName: "chatImage"
                anchors.fill: parent
                radius: 12
                fillMode: RoundedImage.Contain
                color: status === RoundedImage.Ready ? "transparent" : AppTheme.border
                source: imageSource.failed ? "" : imageSource.url
                onNaturalSizeChanged: {
                    if (naturalSize.width > 0 && naturalSize.height > 0) {
                        ChatImageSizes.remember(row.sizeKey, naturalSize)
                        row.naturalSize = naturalSize
                    }
                }
            }

            AppSpinner {
                anchors.centerIn: parent
                visible: imageSource.loading || image.status === RoundedImage.Loading
                size: 24
            }

            Column {
                anchors.centerIn: parent
                spacing: 4
                visible: imageSource.failed || image.status === RoundedImage.Error

                IconImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 32
                    height: 32
                    sourceSize: Qt.size(32, 32)
                    source: "qrc:/assets/icons/chat/broken_image.svg"
                    color: AppTheme.tertiaryText
                }

                Text {
                    objectName: "imageFailedText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: imageSource.failed
                    text: AppTexts.texts.text("chatPageImageFailed")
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
