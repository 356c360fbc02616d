import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import QtQuick.Layouts
import Varmesh.ChatComposer
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// Above the composer while a copied chat file (not an image) waits: its name and size, Send and
// close. The copied file is the application's, so the banner shows in every chat.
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

        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 6
            color: AppTheme.secondaryContainer

            IconImage {
                anchors.centerIn: parent
                width: 22
                height: 22
                sourceSize: Qt.size(22, 22)
                source: "qrc:/assets/icons/composer/document.svg"
                color: AppTheme.brand
            }
        }

        Column {
            Layout.fillWidth: true
            spacing: 2

            Text {
                objectName: "copiedFileName"
                width: parent.width
                text: banner.composerState.copiedFileName
                color: AppTheme.ink
                font.pixelSize: 14
                elide: Text.ElideMiddle
            }
            Text {
                text: banner.composerState.copiedFileSizeText
                color: AppTheme.tertiaryText
                font.pixelSize: 12
            }
        }

        AppButton {
            objectName: "sendPastedFile"
            variant: AppButtonVariant.Text
            label: AppTexts.texts.text("composerSend")
            pressAction: () => banner.composerState.sendPastedFile()
        }

        AppToolButton {
            objectName: "dismissPastedFile"
            icon.source: "qrc:/assets/icons/composer/close.svg"
            icon.width: 18
            icon.height: 18
            icon.color: AppTheme.secondaryText
            Accessible.name: AppTexts.texts.text("composerClose")
            onClicked: banner.composerState.dismissPastedFile()
        }
    }
}
