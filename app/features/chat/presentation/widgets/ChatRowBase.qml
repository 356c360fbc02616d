import QtQuick
import QtQuick.Controls.impl
import Varmesh.Chat
import Varmesh.Theme

// What every row of the message list shares: its place and key, the list it is in, the page
// state it reports to, and the day separator above the row's own content. A row's content is
// given as its children and comes below the separator.
//
// The row is tinted while its message's action menu is open. In multi-select the row moves
// right to make room for its selection mark, its bubble takes no input, and a tap anywhere on
// it toggles the selection (for a message that can be selected).
Column {
    id: row

    required property int index
    required property string messageKey
    required property string separatorText
    required property bool menuOpen
    required property bool selectMode
    required property bool selectable
    required property bool selected
    property ListView listView: null

    readonly property ChatPageState pageState: listView ? listView.pageState : null
    readonly property real windowWidth: listView ? listView.windowWidth : width
    readonly property real selectionInset: selectMode ? 40 : 0

    x: selectionInset
    width: listView ? listView.width - selectionInset : implicitWidth

    // Takes no room in the column: the tint lies behind the whole row. Made while the menu is
    // open and until the tint has faded, like the selection layer below only while it shows: the
    // rows made while scrolling stay cheap.
    Item {
        width: row.width
        height: 0
        z: -1

        Loader {
            id: tint

            readonly property bool tinted: row.menuOpen && !row.selectMode
            // Set by the tint itself while any of it shows, so that whether it is made does not
            // depend on what was made.
            property bool shows: false

            active: tinted || shows
            sourceComponent: Rectangle {
                width: row.width + row.selectionInset
                x: -row.selectionInset
                height: row.height
                color: Qt.rgba(0, 0, 0, 0)
                Component.onCompleted: color = Qt.binding(() => Qt.rgba(0, 0, 0,
                                                                        tint.tinted ? 0.06 : 0))
                onColorChanged: tint.shows = color.a > 0
                Behavior on color { ColorAnimation { duration: 120 } }
            }
        }
    }

    // Takes no room either: in multi-select the mark and the tap area over the whole row.
    Loader {
        width: row.width
        height: 0
        z: 2
        active: row.selectMode
        sourceComponent: Item {
            MouseArea {
                objectName: "selectionArea"
                x: -row.selectionInset
                width: parent.width + row.selectionInset
                height: row.height
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: {
                    if (row.selectable && row.pageState)
                        row.pageState.rows.toggleSelection(row.index)
                }
            }

            IconImage {
                objectName: "selectionMark"
                visible: row.selectable
                x: 10 - row.selectionInset
                y: daySeparator.height + 14
                width: 20
                height: 20
                sourceSize: Qt.size(20, 20)
                source: row.selected ? "qrc:/assets/icons/favorites/check_circle.svg"
                                     : "qrc:/assets/icons/favorites/circle.svg"
                color: row.selected ? AppTheme.brand : AppTheme.tertiaryText
            }
        }
    }

    ChatDaySeparator {
        id: daySeparator
        width: row.width
        visible: row.separatorText.length > 0
        text: row.separatorText
    }
}
