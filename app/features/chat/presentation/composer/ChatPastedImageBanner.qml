import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import QtQuick.Layouts
import Varmesh.ChatComposer
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// Above the composer while an image pasted from the clipboard waits: its thumbnail, "Send
// pasted image?", Send and close.
Rectangle {
    id: banner

    required property ChatComposerState composerState

    implicitHeight: 56
    color: AppTheme.white

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: AppTheme.border
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 10

        RoundedImage {
            objectName: "pastedImageThumbnail"
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 6
            fillMode: RoundedImage.Cover
            localFile: banner.composerState.pastedImageFile
            color: AppTheme.secondaryContainer
        }

        Text {
            Layout.fillWidth: true
            text: AppTexts.texts.text("composerSendPastedImage")
            color: AppTheme.ink
            font.pixelSize: 14
            elide: Text.ElideRight
        }

        AppButton {
            objectName: "sendPastedImage"
            variant: AppButtonVariant.Text
            label: AppTexts.texts.text("composerSend")
            pressAction: () => banner.composerState.sendPastedImage()
        }

        AppToolButton {
            objectName: "dismissPastedImage"
            icon.source: "qrc:/assets/icons/composer/close.svg"
            icon.width: 18
            icon.height: 18
            icon.color: AppTheme.secondaryText
            Accessible.name: AppTexts.texts.text("composerClose")
            onClicked: banner.composerState.dismissPastedImage()
        }
    }
}
