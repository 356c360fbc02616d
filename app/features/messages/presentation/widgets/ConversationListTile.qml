import QtQuick
import QtQuick.Controls.impl
import Varmesh.L10n
import Varmesh.Theme

// One conversation row: the avatar, then the "Group" label, the title, the pin mark and the time
// on the first line and the preview with the unread badge or the mute mark on the second. A tap
// asks to open the chat; a long press or a secondary click asks for the action menu. A row that
// opens no chat answers to neither.
Item {
    id: tile

    required property int index
    required property string conversationId
    required property bool isGroup
    required property string title
    required property string avatarUrl
    required property var groupMembers
    required property string preview
    required property string timeText
    required property int unreadCount
    required property string unreadBadgeText
    required property bool avatarDot
    required property bool hasDraft
    required property bool muted
    required property bool pinned
    required property bool selected
    required property bool hasTarget

    signal tapped()
    signal menuRequested()

    implicitHeight: 64

    Rectangle {
        objectName: "tileBackground"
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        anchors.topMargin: 1
        anchors.bottomMargin: 1
        radius: 8
        color: tile.selected ? "#FFE9F0F8" : tile.pinned ? "#FFF0F1F4" : "transparent"
    }

    ConversationAvatar {
        id: avatar
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        isGroup: tile.isGroup
        members: tile.groupMembers
        imageUrl: tile.avatarUrl
        title: tile.title
        showDot: tile.avatarDot
    }

    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Row {
            width: parent.width
            spacing: 4

            Rectangle {
                objectName: "groupLabel"
                visible: tile.isGroup
                anchors.verticalCenter: parent.verticalCenter
                width: groupText.implicitWidth + 8
                height: 16
                radius: 4
                color: AppTheme.primaryContainer
                border.width: 0.5
                border.color: AppTheme.primary

                Text {
                    id: groupText
                    anchors.centerIn: parent
                    text: AppTexts.texts.text("conversationGroupLabel")
                    color: AppTheme.primary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 10
                }
            }

            Text {
                objectName: "tileTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (tile.isGroup ? groupText.implicitWidth + 12 : 0)
                       - (tile.pinned ? 18 : 0) - (timeLabel.visible ? timeLabel.implicitWidth + 4 : 0)
                text: tile.title
                elide: Text.ElideRight
                maximumLineCount: 1
                // Names come from other users: markup in them is shown as typed.
                textFormat: Text.PlainText
                color: AppTheme.ink
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: Font.Medium
            }

            IconImage {
                objectName: "pinMark"
                visible: tile.pinned
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                sourceSize: Qt.size(14, 14)
                source: "qrc:/assets/icons/messages/pin.svg"
                color: AppTheme.tertiaryText
            }

            Text {
                id: timeLabel
                objectName: "timeText"
                visible: tile.timeText.length > 0
                anchors.verticalCenter: parent.verticalCenter
                text: tile.timeText
                color: AppTheme.tertiaryText
                font.family: AppTheme.fontFamily
                font.pixelSize: 11
            }
        }

        Row {
            width: parent.width
            spacing: 6

            Text {
                objectName: "tilePreview"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (badge.visible ? badge.width + 6 : 0)
                       - (muteMark.visible ? muteMark.width + 6 : 0)
                text: tile.preview
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
                color: tile.hasDraft ? AppTheme.error : AppTheme.secondaryText
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }

            CountPill {
                id: badge
                objectName: "unreadBadge"
                visible: tile.unreadBadgeText.length > 0
                anchors.verticalCenter: parent.verticalCenter
                text: tile.unreadBadgeText
            }

            IconImage {
                id: muteMark
                objectName: "muteMark"
                visible: tile.muted
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                sourceSize: Qt.size(14, 14)
                source: "qrc:/assets/icons/messages/bell_off.svg"
                color: AppTheme.tertiaryText
            }
        }
    }

    TapHandler {
        enabled: tile.hasTarget
        onTapped: tile.tapped()
        onLongPressed: tile.menuRequested()
    }

    TapHandler {
        enabled: tile.hasTarget
        acceptedButtons: Qt.RightButton
        onTapped: tile.menuRequested()
    }
}
