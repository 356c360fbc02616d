import QtQuick
import QtQuick.Controls.impl
import QtQuick.Controls.Material
import Varmesh.Theme

// The bar that tells of messages waiting while the user reads older ones: light teal with a thin
// top border, a downward arrow and the count; a tap anywhere shows them.
Rectangle {
    id: banner

    property string text: ""

    signal tapped()

    implicitHeight: 40
    color: AppTheme.primaryContainer

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: AppTheme.brand
        opacity: 0.3
    }

    Row {
        anchors.centerIn: parent
        spacing: 6

        IconImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            sourceSize: Qt.size(16, 16)
            source: "qrc:/assets/icons/chat/arrow_downward.svg"
            color: AppTheme.onPrimaryContainer
        }

        Text {
            objectName: "newMessagesText"
            anchors.verticalCenter: parent.verticalCenter
            text: banner.text
            color: AppTheme.onPrimaryContainer
            font.pixelSize: 13
            font.weight: Font.Medium
        }
    }

    TapHandler {
        onTapped: banner.tapped()
    }
}
