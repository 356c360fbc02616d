import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The pinned message above the messages: a pin, the sender and the content on one line, and a
// cross that unpins it; a tap anywhere else jumps to the message.
Rectangle {
    id: banner

    property string text: ""

    signal tapped()
    signal closeTapped()

    implicitHeight: 40
    color: AppTheme.white

    TapHandler {
        cursorShape: Qt.PointingHandCursor
        // The cross's taps are the cross's.
        onTapped: eventPoint => {
            if (!close.contains(banner.mapToItem(close, eventPoint.position.x, eventPoint.position.y)))
                banner.tapped()
        }
    }

    IconImage {
        id: pin
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        sourceSize: Qt.size(16, 16)
        source: "qrc:/assets/icons/chat/pin.svg"
        color: AppTheme.brand
    }

    Text {
        objectName: "pinnedText"
        anchors.left: pin.right
        anchors.leftMargin: 8
        anchors.right: close.left
        anchors.verticalCenter: parent.verticalCenter
        text: banner.text
        color: AppTheme.ink
        font.pixelSize: 13
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    AppToolButton {
        id: close
        objectName: "unpinButton"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        icon.source: "qrc:/assets/icons/chat/close.svg"
        icon.width: 16
        icon.height: 16
        icon.color: AppTheme.tertiaryText
        ToolTip.visible: hovered
        ToolTip.text: AppTexts.texts.text("chatDisplayUnpin")
        onClicked: banner.closeTapped()
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: AppTheme.border
    }
}
