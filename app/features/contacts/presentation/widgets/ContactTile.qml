import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import QtQuick.Layouts
import Varmesh.Theme
import Varmesh.Widgets

// One friend of the contacts list: the avatar, the preferred name and, when known, the phone
// below it, and a chevron. The whole row reacts to a tap.
ItemDelegate {
    id: tile

    required property var contact
    required property string name
    required property string phone
    property bool divider: false

    implicitHeight: 72
    padding: 0
    leftPadding: 16
    rightPadding: 12

    background: Rectangle {
        color: tile.hovered ? AppTheme.secondaryContainer : AppTheme.surface

        ListDivider {
            anchors.top: parent.top
            visible: tile.divider
            inset: 76
        }
    }

    contentItem: RowLayout {
        spacing: 12

        ContactAvatar {
            contact: tile.contact
            size: 48
            radius: 20
            fontSize: 14
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            AppText {
                objectName: "contactName"
                Layout.fillWidth: true
                text: tile.name
                variant: AppTextVariant.BodyLarge
                maxLines: 1
                overflow: Text.ElideRight
                wrapMode: Text.NoWrap
            }

            AppText {
                objectName: "contactPhone"
                Layout.fillWidth: true
                visible: tile.phone.length > 0
                text: tile.phone
                variant: AppTextVariant.Caption
                maxLines: 1
                overflow: Text.ElideRight
                wrapMode: Text.NoWrap
            }
        }

        IconImage {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            sourceSize: Qt.size(20, 20)
            source: "qrc:/assets/icons/profile/chevron_right.svg"
            color: AppTheme.tertiaryText
        }
    }
}
