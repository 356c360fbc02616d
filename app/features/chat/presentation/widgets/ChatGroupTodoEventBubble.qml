import QtQuick
import QtQuick.Controls.impl
import Varmesh.Chat
import Varmesh.Theme

// The notice that a to-do of the group was created, completed or deleted: a light-teal surface
// with a thin teal border, at most 300 wide, a star and the event on at most two lines. A tap
// opens the group's to-dos once that page exists.
ChatRowBase {
    id: row

    required property string noticeText

    readonly property bool tappable: row.pageState ? row.pageState.todoPageAvailable : false

    Item {
        width: row.width
        implicitHeight: surface.height + 12

        Rectangle {
            id: surface
            objectName: "todoEvent"
            anchors.centerIn: parent
            width: Math.min(eventRow.implicitWidth + 24, 300, row.width - 48)
            height: eventRow.height + 16
            radius: 8
            color: tap.pressed ? Qt.darker(AppTheme.primaryContainer, 1.05)
                               : AppTheme.primaryContainer
            border.width: 1
            border.color: Qt.rgba(AppTheme.brand.r, AppTheme.brand.g, AppTheme.brand.b, 0.4)

            Row {
                id: eventRow
                anchors.centerIn: parent
                spacing: 6

                IconImage {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    sourceSize: Qt.size(14, 14)
                    source: "qrc:/assets/icons/chat/star.svg"
                    color: AppTheme.brand
                }

                Text {
                    id: label
                    objectName: "todoEventText"
                    width: Math.min(implicitWidth, 300 - 24 - 20)
                    text: row.noticeText
                    horizontalAlignment: Text.AlignHCenter
                    color: AppTheme.onPrimaryContainer
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    lineHeight: 1.35
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }

            TapHandler {
                id: tap
                enabled: row.tappable
                cursorShape: Qt.PointingHandCursor
                onTapped: row.pageState.openTodoPage()
            }
        }
    }
}
