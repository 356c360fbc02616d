import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import Varmesh.ChatForward
import Varmesh.Router
import Varmesh.Theme
import Varmesh.Widgets

// The history of one merged-forward message as a full page: a teal title bar with the back
// arrow and the history's title, and the history view below. An argument that is no message
// shows the title alone ("Chat History") over an empty history.
Page {
    id: page
    objectName: "chatMergedHistoryPage"

    property var message

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    header: Rectangle {
        implicitHeight: 56
        color: AppTheme.brand

        IconImage {
            id: backButton
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            objectName: "mergedPageBack"
            width: 36
            height: 36
            fillMode: Image.Pad
            source: "qrc:/assets/icons/common/arrow_back.svg"
            sourceSize: Qt.size(24, 24)
            color: AppTheme.white

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: AppRouter.pop()
            }
        }

        Text {
            objectName: "mergedPageTitle"
            anchors.left: backButton.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: historyView.title
            color: AppTheme.white
            font.pixelSize: 18
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    ChatMergedHistoryView {
        id: historyView
        anchors.fill: parent
        message: page.message
    }
}
