import QtQuick
import QtQuick.Controls.impl
import Varmesh.L10n
import Varmesh.Theme

// The open to-dos of a work group above the messages: a star, "To-do · " and the first open
// to-do on one line, a badge with their number and a chevron; a tap opens the to-do page.
Rectangle {
    id: banner

    property string preview: ""
    property int count: 0

    signal tapped()

    implicitHeight: 40
    color: AppTheme.white

    TapHandler {
        cursorShape: Qt.PointingHandCursor
        onTapped: banner.tapped()
    }

    IconImage {
        id: star
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        sourceSize: Qt.size(16, 16)
        source: "qrc:/assets/icons/chat/star.svg"
        color: AppTheme.tertiary
    }

    Text {
        objectName: "todoBannerText"
        anchors.left: star.right
        anchors.leftMargin: 8
        anchors.right: badge.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: AppTexts.texts.text("chatDisplayTodo") + AppTexts.texts.text("chatDisplayTodoSeparator")
              + banner.preview
        color: AppTheme.ink
        font.pixelSize: 13
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    Rectangle {
        id: badge
        anchors.right: chevron.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(20, countText.implicitWidth + 10)
        height: 18
        radius: 9
        color: AppTheme.primaryContainer

        Text {
            id: countText
            objectName: "todoBannerCount"
            anchors.centerIn: parent
            text: AppTexts.texts.text("chatDisplayTodoCount").arg(banner.count)
            color: AppTheme.onPrimaryContainer
            font.pixelSize: 11
            font.bold: true
        }
    }

    IconImage {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        sourceSize: Qt.size(18, 18)
        source: "qrc:/assets/icons/chat/chevron_right.svg"
        color: AppTheme.tertiaryText
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: AppTheme.border
    }
}
