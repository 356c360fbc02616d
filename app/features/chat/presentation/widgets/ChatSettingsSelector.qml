import QtQuick
import QtQuick.Controls.impl
import QtQuick.Layouts
import Varmesh.Theme

// A choice of the translation settings sheet: its caption, then a light grey field with the
// current value and a down arrow; a tap opens the choices.
ColumnLayout {
    id: selector

    property string caption: ""
    property string value: ""

    signal tapped()

    spacing: 6

    Text {
        Layout.topMargin: 8
        text: selector.caption
        color: AppTheme.secondaryText
        font.pixelSize: 13
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 44
        radius: 10
        color: AppTheme.secondaryContainer

        Text {
            objectName: "selectorValue"
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.right: arrow.left
            anchors.verticalCenter: parent.verticalCenter
            text: selector.value
            color: AppTheme.ink
            font.pixelSize: 15
            elide: Text.ElideRight
        }

        IconImage {
            id: arrow
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            sourceSize: Qt.size(20, 20)
            source: "qrc:/assets/icons/chat/expand_more.svg"
            color: AppTheme.secondaryText
        }

        // Keeps the press, so that nothing under the sheet is tapped too.
        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            cursorShape: Qt.PointingHandCursor
            onTapped: selector.tapped()
        }
    }
}
