import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import Varmesh.Chat
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The chat's images one at a time over the whole window, on black: a pager with the image
// tapped first, a close button, a counter near the bottom, Left and Right to page (Escape
// closes) and zoom up to 5 times with the wheel or a double click, panning while zoomed. Pages
// are told apart by their place: forwarded copies of one file are pages of their own.
Popup {
    id: viewer
    objectName: "imageGallery"

    // Each image as {"fileId", "fileName", "contentType", "checksum", "conversationId",
    // "publicUrl"}; at least one.
    property var images: []
    property int initialIndex: 0
    property int currentIndex: Math.max(0, Math.min(initialIndex, images.length - 1))
    readonly property color dimmedWhite: Qt.rgba(AppTheme.white.r, AppTheme.white.g,
                                                 AppTheme.white.b, 0.7)

    signal answered(var answer)

    function goTo(index) {
        if (index < 0 || index >= images.length || index === currentIndex)
            return
        currentIndex = index
        pager.animateTo(index)
    }

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    enter: null
    exit: null

    Overlay.modal: Rectangle {
        color: AppTheme.mediaBackdrop
    }

    background: Rectangle {
        color: AppTheme.mediaBackdrop
    }

    onOpened: contentItem.forceActiveFocus()

    // The keys work whichever item of the window holds the keyboard focus under the gallery.
    Shortcut {
        sequences: ["Left"]
        enabled: viewer.opened
        onActivated: viewer.goTo(viewer.currentIndex - 1)
    }
    Shortcut {
        sequences: ["Right"]
        enabled: viewer.opened
        onActivated: viewer.goTo(viewer.currentIndex + 1)
    }
    Shortcut {
        sequences: ["Escape"]
        enabled: viewer.opened
        onActivated: viewer.close()
    }
    onClosed: answered(undefined)

    contentItem: Item {
        objectName: "galleryKeys"
        focus: true

        ListView {
            id: pager
            objectName: "galleryPager"
            anchors.fill: parent
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            boundsBehavior: Flickable.StopAtBounds
            highlightMoveDuration: 0
            clip: true
            model: viewer.images.length
            currentIndex: viewer.currentIndex
            interactive: !currentItem || !currentItem.zoomed
            // While a key's page change animates, the pages passed on the way are not the
            // current one.
            onCurrentIndexChanged: {
                if (!pageAnimation.running)
                    viewer.currentIndex = currentIndex
            }

            function animateTo(index) {
                const from = contentX
                positionViewAtIndex(index, ListView.Beginning)
                const to = contentX
                contentX = from
                pageAnimation.from = from
                pageAnimation.to = to
                pageAnimation.restart()
            }

            NumberAnimation {
                id: pageAnimation
                target: pager
                property: "contentX"
                duration: 200
                easing.type: Easing.OutCubic
                onFinished: pager.currentIndex = viewer.currentIndex
            }

            delegate: Item {
                id: page

                required property int index
                readonly property var image: viewer.images[index]
                readonly property bool zoomed: zoom.scale > 1.001

                width: pager.width
                height: pager.height

                ChatImageSource {
                    id: pageSource
                    fileId: page.image.fileId || ""
                    fileName: page.image.fileName || ""
                    conversationId: page.image.conversationId || ""
                    checksum: page.image.checksum || ""
                    publicUrl: page.image.publicUrl || ""
                }

                Flickable {
                    id: zoom
                    anchors.fill: parent
                    property real scale: 1
                    contentWidth: width * scale
                    contentHeight: height * scale
                    interactive: page.zoomed
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds

                    function zoomTo(next, point) {
                        const bounded = Math.max(1, Math.min(5, next))
                        const ratio = bounded / scale
                        const px = (contentX + point.x) * ratio - point.x
                        const py = (contentY + point.y) * ratio - point.y
                        scale = bounded
                        contentX = Math.max(0, Math.min(px, contentWidth - width))
                        contentY = Math.max(0, Math.min(py, contentHeight - height))
                    }

                    RoundedImage {
                        id: picture
                        objectName: "galleryImage"
                        width: zoom.contentWidth
                        height: zoom.contentHeight
                        fillMode: RoundedImage.Contain
                        source: pageSource.failed ? "" : pageSource.url
                    }

                    WheelHandler {
                        onWheel: event => zoom.zoomTo(zoom.scale * (event.angleDelta.y > 0 ? 1.2
                                                                                          : 1 / 1.2),
                                                      Qt.point(event.x, event.y))
                    }

                    TapHandler {
                        onDoubleTapped: (eventPoint) => zoom.zoomTo(page.zoomed ? 1 : 2,
                                                                    eventPoint.position)
                    }
                }

                AppSpinner {
                    anchors.centerIn: parent
                    visible: !pageSource.failed
                             && (pageSource.loading || picture.status === RoundedImage.Loading)
                    color: viewer.dimmedWhite
                    size: 32
                }

                IconImage {
                    anchors.centerIn: parent
                    visible: pageSource.failed || picture.status === RoundedImage.Error
                    width: 48
                    height: 48
                    sourceSize: Qt.size(48, 48)
                    source: "qrc:/assets/icons/chat/broken_image.svg"
                    color: viewer.dimmedWhite
                }
            }
        }

        AbstractButton {
            id: closeButton
            objectName: "galleryClose"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 16
            width: 40
            height: 40
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.text: AppTexts.texts.text("chatPageGalleryClose")
            onClicked: viewer.close()

            contentItem: IconImage {
                width: 26
                height: 26
                sourceSize: Qt.size(26, 26)
                source: "qrc:/assets/icons/chat/close.svg"
                color: AppTheme.white
            }
        }

        Text {
            objectName: "galleryCounter"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            text: (viewer.currentIndex + 1) + " / " + viewer.images.length
            color: viewer.dimmedWhite
            font.pixelSize: 13
        }
    }

    Component.onCompleted: pager.positionViewAtIndex(currentIndex, ListView.Beginning)
}
