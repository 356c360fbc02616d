import QtQuick
import QtQuick.Controls.impl
import Varmesh.L10n
import Varmesh.Theme

// The row of pending friend requests: a bell avatar, "System notifications" over the newest
// requester's line, and the pending count.
Item {
    id: root

    property string line: ""
    property string badge: ""

    signal tapped()

    implicitHeight: 68

    Rectangle {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        id: bell
        width: 48
        height: 48
        radius: 24
        color: AppTheme.primaryContainer

        IconImage {
            anchors.centerIn: parent
            width: 24
            height: 24
            sourceSize: Qt.size(24, 24)
            source: "qrc:/assets/icons/messages/bell.svg"
            color: AppTheme.primary
        }
    }

    Column {
        anchors.left: bell.right
        anchors.leftMargin: 10
        anchors.right: pill.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Text {
            width: parent.width
            text: AppTexts.texts.text("messagesSystemNotifications")
            elide: Text.ElideRight
            color: AppTheme.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Medium
        }

        Text {
            objectName: "systemRowLine"
            width: parent.width
            text: root.line
            elide: Text.ElideRight
            textFormat: Text.PlainText
            color: AppTheme.secondaryText
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
    }

    CountPill {
        id: pill
        objectName: "systemRowBadge"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        visible: root.badge.length > 0
        width: visible ? implicitWidth : 0
        text: root.badge
    }

    TapHandler {
        onTapped: root.tapped()
    }
}
