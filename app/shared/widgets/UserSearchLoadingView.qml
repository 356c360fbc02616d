import QtQuick
import QtQuick.Layouts
import Varmesh.Theme

// A search running: two still skeleton cards in the shape of a result card.
ColumnLayout {
    objectName: "userSearchLoading"
    spacing: 12

    Repeater {
        model: 2

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 82
            radius: 12
            color: AppTheme.surface

            Rectangle {
                id: block
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 50
                height: 50
                radius: 12
                color: AppTheme.border
            }

            Rectangle {
                anchors.left: block.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: block.y + 8
                height: 14
                radius: 4
                color: AppTheme.border
            }

            Rectangle {
                anchors.left: block.right
                anchors.leftMargin: 12
                y: block.y + 30
                width: (parent.width - block.width - 44) * 0.5
                height: 12
                radius: 4
                color: AppTheme.border
            }
        }
    }
}
