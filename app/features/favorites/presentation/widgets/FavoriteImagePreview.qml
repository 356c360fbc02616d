import QtQuick
import QtQuick.Controls.Material
import Varmesh.Favorites
import Varmesh.Theme
import Varmesh.Widgets

// An image favourite over the whole window on a dark ground: fitted inside, zoomed with the
// wheel or a pinch and moved by dragging; a spinner while it loads, a broken-image icon when it
// fails, and a close button at the top right.
Popup {
    id: preview
    objectName: "favoriteImagePreview"

    property url source: ""
    property var answer: undefined

    signal answered(var answer)

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    closePolicy: Popup.CloseOnEscape
    onClosed: answered(answer)

    background: Rectangle {
        color: AppTheme.ink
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
                // Fitted inside the window at scale 1; the zoom scales it about its centre.
                width: viewport.width
                height: viewport.height
                x: (viewport.contentWidth - width) / 2
                y: (viewport.contentHeight - height) / 2
                source: preview.source
                asynchronous: true
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true

                PinchHandler {
                    target: picture
                    minimumScale: 1
                    maximumScale: 5
                    minimumRotation: 0
                    maximumRotation: 0
                }
            }

            WheelHandler {
                target: null
                onWheel: event => {
                    const factor = event.angleDelta.y > 0 ? 1.15 : 1 / 1.15
                    picture.scale = Math.min(5, Math.max(1, picture.scale * factor))
                }
            }
        }

        AppSpinner {
            objectName: "previewSpinner"
            anchors.centerIn: parent
            size: 28
            visible: picture.status === Image.Loading
        }

        FavoriteIcon {
            objectName: "previewBroken"
            anchors.centerIn: parent
            size: 48
            visible: picture.status === Image.Error
            iconName: "broken_image"
            color: AppTheme.tertiaryText
        }

        AppButton {
            objectName: "previewCloseButton"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 16
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/common/close.svg"
            icon.color: AppTheme.white
            pressAction: () => preview.close()
        }
    }
}
