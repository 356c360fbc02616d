import QtQuick
import QtQuick.Layouts
import Varmesh.Favorites
import Varmesh.Theme
import Varmesh.Widgets

// One favourite's row: in multi-select a selection mark first, then the leading picture and up to
// three lines: the summary (bold, two lines at most), who and where it came from, and when it was
// kept. A tap, a long press and a right click are reported; the page decides what they do.
Rectangle {
    id: row

    property string kind: "text"
    property string summary: ""
    property string origin: ""
    property string timeText: ""
    property url thumbnailUrl: ""
    property bool selectable: false
    property bool selected: false

    signal tapped()
    signal menuRequested(real x, real y)

    implicitHeight: Math.max(44, lines.implicitHeight) + 24
    color: tapArea.pressed ? AppTheme.secondaryContainer : AppTheme.white

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12

        FavoriteIcon {
            objectName: "selectionMark"
            visible: row.selectable
            size: 22
            iconName: row.selected ? "check_circle" : "circle"
            color: row.selected ? AppTheme.brand : AppTheme.tertiaryText
        }

        FavoriteLeading {
            Layout.alignment: Qt.AlignTop
            kind: row.kind
            thumbnailUrl: row.thumbnailUrl
        }

        ColumnLayout {
            id: lines
            Layout.fillWidth: true
            spacing: 4

            AppText {
                objectName: "summaryText"
                Layout.fillWidth: true
                text: row.summary
                variant: AppTextVariant.Body
                textStyle: ({ weight: Font.DemiBold })
                maxLines: 2
                overflow: Text.ElideRight
            }

            AppText {
                objectName: "originText"
                Layout.fillWidth: true
                visible: row.origin.length > 0
                text: row.origin
                variant: AppTextVariant.Hint
                maxLines: 1
                overflow: Text.ElideRight
                wrapMode: Text.NoWrap
            }

            AppText {
                objectName: "timeText"
                Layout.fillWidth: true
                visible: row.timeText.length > 0
                text: row.timeText
                variant: AppTextVariant.Caption
                maxLines: 1
                wrapMode: Text.NoWrap
            }
        }
    }

    MouseArea {
        id: tapArea
        objectName: "tapArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                row.menuRequested(mouse.x, mouse.y)
            else
                row.tapped()
        }
        onPressAndHold: mouse => row.menuRequested(mouse.x, mouse.y)
    }
}
