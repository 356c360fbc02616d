import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Theme
import Varmesh.Widgets

// One recent search: the avatar, the preferred name over "ID: " + id, and the time label at the
// end. The row reacts to a tap.
ItemDelegate {
    id: tile

    required property string name
    required property string idLine
    required property string avatarUrl
    required property string initials
    required property color avatarColor
    required property string timeLabel

    padding: 0
    topPadding: 10
    bottomPadding: 10
    leftPadding: 16
    rightPadding: 16

    background: Rectangle {
        color: tile.hovered ? AppTheme.secondaryContainer : "transparent"
    }

    contentItem: RowLayout {
        spacing: 12

        UserSearchAvatar {
            avatarUrl: tile.avatarUrl
            initials: tile.initials
            groundColor: tile.avatarColor
            size: 36
            radius: 10
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            AppText {
                objectName: "recentName"
                Layout.fillWidth: true
                text: tile.name
                variant: AppTextVariant.Body
                maxLines: 1
                overflow: Text.ElideRight
                wrapMode: Text.NoWrap
            }

            AppText {
                Layout.fillWidth: true
                text: tile.idLine
                variant: AppTextVariant.Caption
                maxLines: 1
                overflow: Text.ElideRight
                wrapMode: Text.NoWrap
            }
        }

        AppText {
            objectName: "recentTime"
            text: tile.timeLabel
            variant: AppTextVariant.Caption
            textColor: AppTheme.tertiaryText
            wrapMode: Text.NoWrap
        }
    }
}
