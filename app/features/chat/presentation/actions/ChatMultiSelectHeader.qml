import QtQuick
import QtQuick.Controls.Material
import Varmesh.ChatActions
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The header of multi-select: "Cancel" at the left, the number selected in the centre.
Rectangle {
    id: header

    required property ChatMultiSelectState selection

    implicitHeight: 56
    color: AppTheme.surface

    // What lies under the header takes no clicks meanwhile.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    AppButton {
        objectName: "selectCancel"
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        variant: AppButtonVariant.Text
        label: AppTexts.texts.text("chatActionCancel")
        pressAction: () => header.selection.exit()
    }

    AppText {
        objectName: "selectCount"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 200)
        text: AppTexts.texts.text("chatSelectedCount").arg(header.selection.selectedCount)
        variant: AppTextVariant.Subtitle
        elide: Text.ElideRight
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: AppTheme.border
    }
}
