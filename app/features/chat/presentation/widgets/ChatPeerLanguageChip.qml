import QtQuick
import QtQuick.Controls.impl
import Varmesh.L10n
import Varmesh.Theme

// The partner's language in a one-to-one chat: a grey pill with a person icon and
// "Peer · " followed by the language's name. It does not react to taps.
Rectangle {
    id: chip

    property string languageKey: ""

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 28
    radius: 12
    color: AppTheme.secondaryContainer
    border.width: 1
    border.color: AppTheme.border

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        IconImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            sourceSize: Qt.size(14, 14)
            source: "qrc:/assets/icons/chat/person.svg"
            color: AppTheme.secondaryText
        }

        Text {
            objectName: "peerLanguageText"
            anchors.verticalCenter: parent.verticalCenter
            text: AppTexts.texts.text("chatDisplayPeerPrefix")
                  + (chip.languageKey.length > 0 ? AppTexts.texts.text(chip.languageKey) : "")
            color: AppTheme.secondaryText
            font.pixelSize: 12
        }
    }

    // Over the messages a press on the chip does nothing, rather than tap the message below.
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
    }
}
