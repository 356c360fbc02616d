import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// One incoming friend request: the requester's round avatar, name and message (two lines at
// most), and the reject and accept buttons, or a spinner while the request is being decided.
Rectangle {
    id: tile

    required property string name
    required property string avatarUrl
    required property string message
    required property bool busy
    property bool divider: false

    signal accepted()
    signal rejected()

    implicitHeight: Math.max(72, content.implicitHeight + 24)
    color: AppTheme.surface

    ListDivider {
        anchors.top: parent.top
        visible: tile.divider
        inset: 76
    }

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        AppAvatar {
            imageUrl: tile.avatarUrl
            displayName: tile.name
            size: 48
            radius: 24
            textVariant: AppTextVariant.BodyLarge
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            AppText {
                objectName: "requesterName"
                Layout.fillWidth: true
                text: tile.name
                variant: AppTextVariant.BodyLarge
                maxLines: 1
                overflow: Text.ElideRight
                wrapMode: Text.NoWrap
            }

            AppText {
                objectName: "requestMessage"
                Layout.fillWidth: true
                visible: tile.message.length > 0
                text: tile.message
                variant: AppTextVariant.Caption
                maxLines: 2
                overflow: Text.ElideRight
                wrapMode: Text.Wrap
            }
        }

        AppSpinner {
            objectName: "decidingSpinner"
            visible: tile.busy
            size: 20
            strokeWidth: 2
        }

        AppButton {
            objectName: "rejectButton"
            visible: !tile.busy
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/common/close.svg"
            icon.color: AppTheme.error
            ToolTip.visible: hovered
            ToolTip.text: AppTexts.texts.text("friendRequestsReject")
            pressAction: () => tile.rejected()
        }

        AppButton {
            objectName: "acceptButton"
            visible: !tile.busy
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/profile/check.svg"
            icon.color: AppTheme.successMark
            ToolTip.visible: hovered
            ToolTip.text: AppTexts.texts.text("friendRequestsAccept")
            pressAction: () => tile.accepted()
        }
    }
}
