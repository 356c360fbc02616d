import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import Varmesh.Theme
import Varmesh.Widgets

// One picked contact: its round avatar with a remove badge over the top right corner (only the
// badge reacts, running `removeRequested`) and its name below.
Item {
    id: chip

    required property var contact
    required property string name
    signal removeRequested()

    implicitWidth: 64
    implicitHeight: 82

    ContactAvatar {
        id: avatar
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 4
        contact: chip.contact
        size: 56
        radius: 28
        fontSize: 18
    }

    AbstractButton {
        objectName: "chipRemove"
        x: avatar.x + avatar.width - 16
        y: 0
        width: 20
        height: 20
        onClicked: chip.removeRequested()

        background: Rectangle {
            radius: 10
            color: AppTheme.error
        }

        contentItem: IconImage {
            source: "qrc:/assets/icons/chat_info/close.svg"
            sourceSize: Qt.size(14, 14)
            color: AppTheme.white
        }
    }

    AppText {
        anchors.top: avatar.bottom
        anchors.topMargin: 4
        width: parent.width
        text: chip.name
        variant: AppTextVariant.Caption
        horizontalAlignment: Text.AlignHCenter
        maxLines: 1
        overflow: Text.ElideRight
        wrapMode: Text.NoWrap
    }
}
