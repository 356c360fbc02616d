import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import Varmesh.Theme
import Varmesh.Widgets

// One entry of the user profile's menu: its icon and label, in red when `destructive`.
AppMenuItem {
    id: entry

    property string iconSource: ""
    property bool destructive: false

    readonly property color tint: destructive ? AppTheme.error : AppTheme.ink

    contentItem: Item {
        implicitHeight: 24
        implicitWidth: entryIcon.width + 12 + label.implicitWidth

        IconImage {
            id: entryIcon
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            sourceSize: Qt.size(20, 20)
            source: entry.iconSource
            color: entry.destructive ? AppTheme.error : AppTheme.secondaryText
        }

        Text {
            id: label
            anchors.left: entryIcon.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: entry.text
            elide: Text.ElideRight
            color: entry.tint
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
    }
}
