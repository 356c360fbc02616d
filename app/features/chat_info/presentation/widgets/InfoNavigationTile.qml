import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import Varmesh.Theme
import Varmesh.Widgets

// A row that leads somewhere: the title, an optional value at the end, and a chevron.
ItemDelegate {
    id: tile

    property string title: ""
    property string value: ""
    property bool divider: false

    implicitHeight: 56
    padding: 0
    leftPadding: 16
    rightPadding: 12

    background: Rectangle {
        color: tile.hovered ? AppTheme.secondaryContainer : AppTheme.surface

        ListDivider {
            anchors.bottom: parent.bottom
            visible: tile.divider
            inset: 16
        }
    }

    contentItem: Item {
        implicitHeight: titleText.implicitHeight

        AppText {
            id: titleText
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width * (tile.value.length > 0 ? 0.5 : 0.9))
            text: tile.title
            variant: AppTextVariant.BodyLarge
            maxLines: 1
            overflow: Text.ElideRight
            wrapMode: Text.NoWrap
        }

        AppText {
            objectName: "tileValue"
            anchors.left: titleText.right
            anchors.leftMargin: 8
            anchors.right: chevron.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            text: tile.value
            variant: AppTextVariant.Body
            textColor: AppTheme.secondaryText
            horizontalAlignment: Text.AlignRight
            maxLines: 1
            overflow: Text.ElideRight
            wrapMode: Text.NoWrap
        }

        IconImage {
            id: chevron
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            source: "qrc:/assets/icons/chat_info/chevron_right.svg"
            color: AppTheme.tertiaryText
        }
    }
}
