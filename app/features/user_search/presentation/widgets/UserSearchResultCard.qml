import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Theme
import Varmesh.Widgets

// The user a search found: the avatar, the preferred name and "ID: " + id below it. The whole
// card reacts to a tap.
ItemDelegate {
    id: card

    property string name: ""
    property string idLine: ""
    property string avatarUrl: ""
    property string initials: ""
    property color avatarColor: AppTheme.brand

    padding: 16

    background: Rectangle {
        radius: 12
        color: card.hovered ? AppTheme.secondaryContainer : AppTheme.surface
    }

    contentItem: RowLayout {
        spacing: 12

        UserSearchAvatar {
            avatarUrl: card.avatarUrl
            initials: card.initials
            groundColor: card.avatarColor
            size: 50
            radius: 12
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            AppText {
                objectName: "resultName"
                Layout.fillWidth: true
                text: card.name
                variant: AppTextVariant.BodyLarge
                maxLines: 1
                overflow: Text.ElideRight
                wrapMode: Text.NoWrap
            }

            AppText {
                objectName: "resultId"
                Layout.fillWidth: true
                text: card.idLine
                variant: AppTextVariant.Caption
                maxLines: 1
                overflow: Text.ElideRight
                wrapMode: Text.NoWrap
            }
        }
    }
}
