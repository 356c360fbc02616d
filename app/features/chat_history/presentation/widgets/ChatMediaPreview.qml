import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varmesh.ChatHistory
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// A chat picture over the whole window on black, fitted inside; the wheel or a pinch zooms it
// up to four times and dragging moves it. A tap anywhere closes it. A spinner while its address
// or its bytes load; "Failed to load image" when no address can be had.
Popup {
    id: preview
    objectName: "chatMediaPreview"

    property string imageUrl: ""
    property string fileJson: ""
    property var answer: undefined

    signal answered(var answer)

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    closePolicy: Popup.NoAutoClose
    onClosed: answered(answer)

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 160 }
    }

    ChatMediaPreviewState {
        id: previewState
        imageUrl: preview.imageUrl
        fileJson: preview.fileJson
    }

    background: Rectangle {
        color: AppTheme.mediaBackdrop
    }

    contentItem: Item {
        Flickable {
            id: viewport
            anchors.fill: parent
            clip: true
            contentWidth: Math.max(width, picture.width * picture.scale)
            contentHeight: Math.max(height, picture.height * picture.scale)
            boundsBehavior: Flickable.StopAtBounds

            Image {
                id: picture
                objectName: "previewImage"
                width: viewport.width
                height: viewport.height
                x: (viewport.contentWidth - width) / 2
                y: (viewport.contentHeight - height) / 2
                source: previewState.failed ? "" : previewState.url
                asynchronous: true
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true

                PinchHandler {
                    target: picture
                    minimumScale: 1
                    maximumScale: 4
                    minimumRotation: 0
                    maximumRotation: 0
                }
            }

            WheelHandler {
                target: null
                onWheel: event => {
                    const factor = event.angleDelta.y > 0 ? 1.15 : 1 / 1.15
                    picture.scale = Math.min(4, Math.max(1, picture.scale * factor))
                }
            }

            TapHandler {
                onTapped: preview.close()
            }
        }

        AppSpinner {
            objectName: "previewSpinner"
            anchors.centerIn: parent
            size: 28
            visible: previewState.loading || picture.status === Image.Loading
        }

        Column {
            anchors.centerIn: parent
            spacing: 12
            visible: !previewState.loading
                     && (previewState.failed || picture.status === Image.Error)

            ChatHistoryIcon {
                objectName: "previewBroken"
                anchors.horizontalCenter: parent.horizontalCenter
                size: 48
                iconName: "broken_image"
                color: AppTheme.tertiaryText
            }

            AppText {
                objectName: "previewFailedText"
                visible: previewState.failed
                text: AppTexts.texts.text("historyImageFailed")
                textColor: AppTheme.white
                maxLines: 1
                wrapMode: Text.NoWrap
            }
        }
    }
}
