import QtQuick
import Varmesh.Chat
import Varmesh.Theme

// The notice that stands where a recalled message was: centred in a small faint-grey box at most
// 300 wide, on at most two lines.
ChatRowBase {
    id: row

    required property string noticeText

    Item {
        width: row.width
        implicitHeight: box.height + 12

        Rectangle {
            id: box
            anchors.centerIn: parent
            width: Math.min(label.implicitWidth + 24, 300, row.width - 48)
            height: label.height + 12
            radius: 8
            color: AppTheme.secondaryContainer

            Text {
                id: label
                objectName: "revokedText"
                anchors.centerIn: parent
                width: parent.width - 24
                horizontalAlignment: Text.AlignHCenter
                text: row.noticeText
                color: AppTheme.tertiaryText
                font.pixelSize: 12
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
}
