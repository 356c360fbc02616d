import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import Varmesh.Theme
import Varmesh.Widgets

// Members in five columns (avatar and name), then "Add" and, for the owner, "Remove". Without
// `scrolls` the grid is as tall as its rows and its page scrolls it; with it the grid is the
// page's scrolling list. A cell runs `activated(index)`.
GridView {
    id: grid

    WheelStepScroller {
        flickable: grid
    }

    property string addLabel: ""
    property string removeLabel: ""
    property bool scrolls: false
    signal activated(int index)

    readonly property int columns: 5
    readonly property real rowHeight: 76
    readonly property real rowSpacing: 12

    objectName: "memberGrid"
    cellWidth: Math.floor(width / columns)
    cellHeight: rowHeight + rowSpacing
    interactive: scrolls
    clip: scrolls
    implicitHeight: scrolls ? 0 : Math.ceil(count / columns) * cellHeight
    boundsBehavior: Flickable.DragOverBounds

    delegate: Item {
        id: cell

        required property int index
        required property int cellKind
        required property string name
        required property string faceUrl

        objectName: "memberCell"
        width: grid.cellWidth
        height: grid.cellHeight

        ItemDelegate {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 8, 72)
            height: grid.rowHeight
            padding: 0
            onClicked: grid.activated(cell.index)

            background: Rectangle {
                radius: 10
                color: parent.hovered ? AppTheme.secondaryContainer : "transparent"
            }

            contentItem: Column {
                spacing: 4
                topPadding: 2

                Item {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 48
                    height: 48

                    AppAvatar {
                        anchors.fill: parent
                        visible: cell.cellKind === 0
                        imageUrl: cell.faceUrl
                        displayName: cell.name
                        size: 48
                        radius: 10
                    }

                    Rectangle {
                        anchors.fill: parent
                        visible: cell.cellKind !== 0
                        radius: 10
                        color: "transparent"
                        border.color: AppTheme.border
                        border.width: 1

                        IconImage {
                            anchors.centerIn: parent
                            width: 24
                            height: 24
                            source: cell.cellKind === 1 ? "qrc:/assets/icons/chat_info/add.svg"
                                                        : "qrc:/assets/icons/chat_info/remove.svg"
                            color: AppTheme.secondaryText
                        }
                    }
                }

                AppText {
                    objectName: "memberCellName"
                    width: parent.width
                    text: cell.cellKind === 0 ? cell.name
                        : cell.cellKind === 1 ? grid.addLabel : grid.removeLabel
                    variant: AppTextVariant.Caption
                    horizontalAlignment: Text.AlignHCenter
                    maxLines: 1
                    overflow: Text.ElideRight
                    wrapMode: Text.NoWrap
                }
            }
        }
    }
}
