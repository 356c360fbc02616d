import QtQuick
import QtQuick.Controls.impl
import Varmesh.L10n
import Varmesh.Theme

// The translation button over the messages: a raised pill with the translate icon and the badge
// of the chat's target language, teal while the chat translates automatically and grey when it
// does not. A tap opens the chat's translation settings.
Rectangle {
    id: fab

    property bool enabledLook: false
    property string badgeKey: "chatDisplayBadgeZh"
    property string accessibleKey: "chatDisplayTranslationOff"

    signal tapped()

    readonly property color foreground: enabledLook ? AppTheme.onPrimaryContainer
                                                    : AppTheme.secondaryText

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 28
    radius: 12
    color: enabledLook ? AppTheme.primaryContainer : AppTheme.secondaryContainer
    border.width: 1
    border.color: enabledLook ? AppTheme.translationBorder : AppTheme.border

    Accessible.role: Accessible.Button
    Accessible.name: AppTexts.texts.text(accessibleKey)
    Accessible.onPressAction: fab.tapped()

    // Raised above the list.
    Rectangle {
        z: -1
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        radius: parent.radius
        color: AppTheme.shadow
        opacity: 0.08
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        IconImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            sourceSize: Qt.size(16, 16)
            source: "qrc:/assets/icons/chat/translate.svg"
            color: fab.foreground
        }

        Text {
            objectName: "translationBadge"
            anchors.verticalCenter: parent.verticalCenter
            text: AppTexts.texts.text(fab.badgeKey)
            color: fab.foreground
            font.pixelSize: 12
            font.bold: true
        }
    }

    // The button stands over the messages: it keeps the press, so the message under it is not
    // tapped too.
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        cursorShape: Qt.PointingHandCursor
        onTapped: fab.tapped()
    }
}
