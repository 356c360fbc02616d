import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The message a reply quotes: a reply icon, the quoted sender's name and, below it, the preview
// on at most two lines ("Original message is unavailable" for a recalled one). A tap opens the
// quoted message; with `cancellable`, a cross at the right cancels the reply. Above the composer
// it shows the reply being written, inside a bubble the quote of a received reply.
Rectangle {
    id: preview

    property string senderName: ""
    property string previewText: ""
    property bool unavailable: false
    property bool cancellable: false

    signal tapped()
    signal cancelled()

    implicitHeight: column.implicitHeight + 12
    radius: 8
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.border

    TapHandler {
        cursorShape: Qt.PointingHandCursor
        // The cross's taps are the cross's.
        onTapped: eventPoint => {
            const at = preview.mapToItem(cancelButton, eventPoint.position.x, eventPoint.position.y)
            if (!cancelButton.visible || !cancelButton.contains(at))
                preview.tapped()
        }
    }

    IconImage {
        id: replyIcon
        x: 8
        y: 7
        width: 16
        height: 16
        sourceSize: Qt.size(16, 16)
        source: "qrc:/assets/icons/chat/reply.svg"
        color: AppTheme.brand
    }

    Column {
        id: column
        anchors.left: replyIcon.right
        anchors.leftMargin: 6
        anchors.right: cancelButton.visible ? cancelButton.left : parent.right
        anchors.rightMargin: 8
        y: 6
        spacing: 2

        Text {
            objectName: "replySenderName"
            width: parent.width
            text: preview.senderName
            color: AppTheme.secondaryText
            font.pixelSize: 12
            font.bold: true
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Text {
            objectName: "replyPreviewText"
            width: parent.width
            text: preview.unavailable ? AppTexts.texts.text("chatDisplayReplyUnavailable")
                                      : preview.previewText
            color: preview.unavailable ? AppTheme.tertiaryText : AppTheme.ink
            font.pixelSize: 12
            font.italic: preview.unavailable
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            maximumLineCount: 2
        }
    }

    AppToolButton {
        id: cancelButton
        objectName: "cancelReplyButton"
        visible: preview.cancellable
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        icon.source: "qrc:/assets/icons/chat/close.svg"
        icon.width: 16
        icon.height: 16
        icon.color: AppTheme.tertiaryText
        ToolTip.visible: hovered
        ToolTip.text: AppTexts.texts.text("chatDisplayCancelReply")
        onClicked: preview.cancelled()
    }
}
