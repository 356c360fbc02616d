import QtQuick
import QtQuick.Controls.Material
import Varmesh.L10n
import Varmesh.Theme

// The message action menu: a modal layer over the whole window, dimmed, with a small dark panel
// at the place worked out for it. A click outside the panel or Escape closes it with nothing;
// an entry closes it with its action. It answers through `answered` once it has closed.
Popup {
    id: menu
    objectName: "messageActionMenu"

    // {"action", "label", "icon"} in the menu's order.
    property var entries: []
    property real panelX: 0
    property real panelY: 0
    property real panelWidth: 140
    property real panelHeight: 44
    // The panel grows from its top-right corner for the user's own message.
    property bool growFromRight: false
    property var answer: undefined

    signal answered(var answer)

    function choose(action) {
        answer = action
        close()
    }

    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    dim: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Item {}
    onClosed: answered(answer)

    contentItem: Item {
        // The layer: black at 12 %; a click on it dismisses.
        Rectangle {
            objectName: "menuLayer"
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.12)
            Accessible.role: Accessible.Button
            Accessible.name: AppTexts.texts.text("chatActionDismissMenu")

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: menu.close()
            }
        }

        Rectangle {
            id: panel
            objectName: "menuPanel"
            x: menu.panelX
            y: menu.panelY
            width: menu.panelWidth
            height: Math.min(menu.panelHeight, entryColumn.implicitHeight)
            radius: 8
            color: Qt.rgba(0.1, 0.1, 0.1, 0.96)
            transformOrigin: menu.growFromRight ? Item.TopRight : Item.TopLeft
            opacity: 0
            scale: 0.92
            clip: true

            Component.onCompleted: {
                opacity = 1
                scale = 1
            }
            Behavior on opacity { NumberAnimation { duration: 140; easing.type: Easing.OutCubic } }
            Behavior on scale { NumberAnimation { duration: 140; easing.type: Easing.OutCubic } }

            Flickable {
                anchors.fill: parent
                contentHeight: entryColumn.implicitHeight
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: entryColumn
                    width: parent.width

                    Repeater {
                        model: menu.entries

                        delegate: Item {
                            id: entry
                            required property var modelData
                            required property int index

                            objectName: "menuEntry_" + modelData.icon
                            width: entryColumn.width
                            height: entryRow.implicitHeight + 20

                            Rectangle {
                                anchors.fill: parent
                                color: Qt.rgba(1, 1, 1, entryArea.containsMouse ? 0.08 : 0)
                            }

                            Rectangle {
                                visible: entry.index > 0
                                anchors.top: parent.top
                                width: parent.width
                                height: 1
                                color: Qt.rgba(1, 1, 1, 0.08)
                            }

                            Row {
                                id: entryRow
                                anchors.left: parent.left
                                anchors.leftMargin: 12
                                anchors.right: parent.right
                                anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 8

                                ChatActionIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    iconName: entry.modelData.icon
                                }

                                Text {
                                    objectName: "menuEntryLabel"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: entryRow.width - 26
                                    text: entry.modelData.label
                                    color: AppTheme.white
                                    font.pixelSize: 13
                                    wrapMode: Text.Wrap
                                }
                            }

                            MouseArea {
                                id: entryArea
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: menu.choose(entry.modelData.action)
                            }
                        }
                    }
                }
            }
        }
    }
}
