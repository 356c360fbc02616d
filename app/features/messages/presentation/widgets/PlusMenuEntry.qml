import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// One entry of the messages plus menu: its icon, its label and, when `badge` is set, a red pill.
AppMenuItem {
    id: entry

    required property string value
    required property string textKey
    required property string iconName
    property string badge: ""

    objectName: "plusEntry_" + value
    text: AppTexts.texts.text(textKey)

    contentItem: Item {
        implicitHeight: 24

        IconImage {
            id: entryIcon
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            sourceSize: Qt.size(20, 20)
            source: "qrc:/assets/icons/messages/" + entry.iconName + ".svg"
            color: AppTheme.secondaryText
        }

        Text {
            anchors.left: entryIcon.right
            anchors.leftMargin: 12
            anchors.right: pill.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: entry.text
            elide: Text.ElideRight
            color: AppTheme.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }

        CountPill {
            id: pill
            objectName: "entryBadge"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: entry.badge.length > 0
            width: visible ? implicitWidth : 0
            text: entry.badge
        }
    }
}
