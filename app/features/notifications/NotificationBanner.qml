import QtQuick
import Varmesh.Theme
import Varmesh.Widgets

// One banner: a raised card with its icon (the chat bubble for a message, the person-add outline
// for a friend request), the sender on the first line and the preview, dimmed, on the second. It
// slides down from one banner height above its place into place when it appears and leaves
// without animation. A tap opens what it announces; the end of a vertical drag, either way,
// dismisses it.
Item {
    id: root

    required property string senderName
    required property string preview
    required property url icon
    required property int slideDuration

    signal tapped
    signal dismissed

    // 0 in place, -1 one banner height above it.
    property real slideOffset: -1

    implicitHeight: card.height
    transform: Translate {
        y: root.slideOffset * root.height
    }

    NumberAnimation on slideOffset {
        from: -1
        to: 0
        duration: root.slideDuration
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.0, 0.0, 0.58, 1.0, 1.0, 1.0]
    }

    SoftShadow {
        anchors.fill: card
        radius: card.radius
        blur: 12
        offsetY: 4
        color: Qt.rgba(AppTheme.ink.r, AppTheme.ink.g, AppTheme.ink.b, 0.16)
    }

    Rectangle {
        id: card
        objectName: "notificationBannerCard"
        width: root.width
        height: 64
        radius: 12
        color: AppTheme.surface
        border.color: AppTheme.border

        Image {
            id: icon
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            sourceSize.width: 48
            sourceSize.height: 48
            source: root.icon
        }

        Column {
            anchors.left: icon.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            AppText {
                objectName: "notificationBannerSender"
                width: parent.width
                text: root.senderName
                variant: AppTextVariant.Body
                textColor: AppTheme.ink
                maxLines: 1
                overflow: Text.ElideRight
            }

            AppText {
                objectName: "notificationBannerPreview"
                width: parent.width
                text: root.preview
                variant: AppTextVariant.Subtitle
                maxLines: 1
                overflow: Text.ElideRight
            }
        }

        TapHandler {
            onTapped: root.tapped()
        }

        DragHandler {
            xAxis.enabled: false
            onActiveChanged: {
                if (!active)
                    root.dismissed()
            }
        }
    }
}
