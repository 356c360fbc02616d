import QtQuick
import Varmesh.Chat
import Varmesh.Theme

// A centred line of the system: two users became friends, or a group's tip.
ChatRowBase {
    id: row

    required property string noticeText

    Item {
        width: row.width
        implicitHeight: label.implicitHeight + 12

        Text {
            id: label
            objectName: "noticeText"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            text: row.noticeText
            color: AppTheme.tertiaryText
            font.pixelSize: 12
            lineHeight: 1.35
            wrapMode: Text.Wrap
        }
    }
}
