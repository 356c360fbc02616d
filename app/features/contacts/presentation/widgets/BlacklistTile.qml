import QtQuick
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// One blocked user: the avatar, the name (the own name, else the id) with the phone below it
// when there is one, and the Unblock button, or a small spinner while the unblock runs.
Rectangle {
    id: tile

    required property var contact
    required property string listedName
    required property string phone
    required property bool busy
    property bool divider: false

    signal unblockRequested()

    implicitHeight: 72
    color: AppTheme.surface

    ListDivider {
        anchors.top: parent.top
        visible: tile.divider
        inset: 76
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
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
                objectName: "blockedName"
                Layout.fillWidth: true
                text: tile.listedName
                variant: AppTextVariant.BodyLarge
                maxLines: 1
                overflow: Text.ElideRight
                wrapMode: Text.NoWrap
            }

            AppText {
                objectName: "blockedPhone"
                Layout.fillWidth: true
                visible: tile.phone.length > 0
                text: tile.phone
                variant: AppTextVariant.Caption
                maxLines: 1
                overflow: Text.ElideRight
                wrapMode: Text.NoWrap
            }
        }

        AppSpinner {
            objectName: "unblockSpinner"
            visible: tile.busy
            size: 20
            strokeWidth: 2
        }

        AppButton {
            objectName: "unblockButton"
            visible: !tile.busy
            variant: AppButtonVariant.Secondary
            label: AppTexts.texts.text("blacklistUnblock")
            pressAction: () => tile.unblockRequested()
        }
    }
}
