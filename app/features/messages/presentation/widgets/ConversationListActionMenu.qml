import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import Varmesh.L10n
import Varmesh.Messages
import Varmesh.Theme
import Varmesh.Widgets

// The conversation tile's action menu: a modal layer over the window with the tile outlined and
// a 220-wide panel of three entries under (or over) it. A tap on an entry closes the layer with
// its action (`chosen`); a tap anywhere else closes it with none.
Popup {
    id: menu
    objectName: "conversationActionMenu"

    // The conversation the menu was opened for: an id, not a row, because a message that
    // arrives while the menu is open can move the rows.
    property string conversationId
    readonly property alias menuState: menuState

    signal chosen(string conversationId, int action)

    // Opens the menu for the conversation at `anchor` (the tile's rectangle in window
    // coordinates).
    function show(anchor, conversationId, hasUnread, muted, pinned) {
        menu.conversationId = conversationId
        menuState.anchor = anchor
        menuState.hasUnread = hasUnread
        menuState.muted = muted
        menuState.pinned = pinned
        open()
    }

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape
    transformOrigin: Popup.Top

    Overlay.modal: Rectangle {
        color: "#1F000000"
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 160; easing.type: Easing.OutCubic }
    }

    background: Item {}

    ConversationListActionMenuState {
        id: menuState
        windowSize: Qt.size(menu.width, menu.height)
    }

    contentItem: Item {
        MouseArea {
            objectName: "menuDismissArea"
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            Accessible.role: Accessible.Button
            Accessible.name: AppTexts.texts.text("conversationMenuDismiss")
            onClicked: menu.close()
        }

        Rectangle {
            objectName: "anchorGlow"
            x: menuState.anchor.x - 3
            y: menuState.anchor.y - 3
            width: menuState.anchor.width + 6
            height: menuState.anchor.height + 6
            radius: 15
            color: "transparent"
            border.width: 4
            border.color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.18)
        }

        Rectangle {
            objectName: "anchorOutline"
            x: menuState.anchor.x
            y: menuState.anchor.y
            width: menuState.anchor.width
            height: menuState.anchor.height
            radius: 12
            color: "transparent"
            border.width: 2
            border.color: AppTheme.primary
        }

        SoftShadow {
            x: panel.x
            y: panel.y
            width: panel.width
            height: panel.height
            radius: 12
        }

        Rectangle {
            id: panel
            objectName: "actionMenuPanel"
            x: menuState.panelX
            y: menuState.panelY
            width: 220
            height: items.implicitHeight
            radius: 12
            color: AppTheme.white

            Column {
                id: items
                width: parent.width

                Repeater {
                    model: menuState.items

                    delegate: Column {
                        id: entry
                        required property var modelData
                        required property int index
                        width: items.width

                        Rectangle {
                            visible: entry.index > 0
                            width: parent.width
                            height: 1
                            color: AppTheme.outlineVariant
                        }

                        AppItemDelegate {
                            objectName: "menuItem" + entry.index
                            width: parent.width
                            height: 48
                            padding: 16
                            text: AppTexts.texts.text(entry.modelData.textKey)
                            onClicked: {
                                const conversationId = menu.conversationId
                                menu.close()
                                menu.chosen(conversationId, entry.modelData.action)
                            }

                            contentItem: Item {
                                // The longest Russian labels need a slightly smaller size
                                // to fit the panel's width on one line.
                                Text {
                                    objectName: "menuItemLabel"
                                    anchors.left: parent.left
                                    anchors.right: icon.left
                                    anchors.rightMargin: 8
                                    anchors.top: parent.top
                                    anchors.bottom: parent.bottom
                                    verticalAlignment: Text.AlignVCenter
                                    text: AppTexts.texts.text(entry.modelData.textKey)
                                    elide: Text.ElideRight
                                    fontSizeMode: Text.HorizontalFit
                                    minimumPixelSize: 12
                                    color: AppTheme.ink
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 15
                                }

                                IconImage {
                                    id: icon
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 20
                                    height: 20
                                    sourceSize: Qt.size(20, 20)
                                    source: entry.modelData.icon
                                    color: AppTheme.secondaryText
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
