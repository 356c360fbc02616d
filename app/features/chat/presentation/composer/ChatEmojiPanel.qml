import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import Varmesh.ChatComposer
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The emoji popup's content: the row of recently used emojis (when there are any), then the
// grid of every emoji and, in its last cell, backspace. A tap inserts into the composer and
// records the emoji as recently used; the popup stays open.
Item {
    id: panel

    required property ChatComposerState composerState
    readonly property real cellSize: Math.floor((width - 16) / 8)

    component EmojiCell: AbstractButton {
        id: cell

        property string emoji: ""

        hoverEnabled: true
        focusPolicy: Qt.NoFocus
        Accessible.name: emoji
        background: Rectangle {
            radius: 6
            color: cell.hovered ? AppTheme.secondaryContainer : AppTheme.white
        }
        contentItem: Text {
            text: cell.emoji
            font.pixelSize: 22
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        onClicked: panel.composerState.insertEmoji(emoji)
    }

    Column {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 4

        Text {
            visible: panel.composerState.recentEmojis.length > 0
            leftPadding: 12
            topPadding: 4
            bottomPadding: 4
            text: AppTexts.texts.text("composerRecentlyUsed")
            color: AppTheme.secondaryText
            font.pixelSize: 12
        }

        Row {
            objectName: "recentEmojiRow"
            visible: panel.composerState.recentEmojis.length > 0
            x: 8
            height: 40

            Repeater {
                model: 8
                delegate: EmojiCell {
                    objectName: "recentEmojiCell"
                    width: panel.cellSize
                    height: 40
                    emoji: index < panel.composerState.recentEmojis.length
                           ? panel.composerState.recentEmojis[index] : ""
                    enabled: emoji.length > 0
                }
            }
        }

        Text {
            leftPadding: 12
            topPadding: 4
            bottomPadding: 4
            text: AppTexts.texts.text("composerAllEmojis")
            color: AppTheme.secondaryText
            font.pixelSize: 12
        }
    }

    GridView {
        id: grid
        objectName: "emojiGrid"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: top.bottom
        anchors.bottom: parent.bottom
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        clip: true
        cellWidth: panel.cellSize
        cellHeight: panel.cellSize
        boundsBehavior: Flickable.StopAtBounds
        model: panel.composerState.emojis.length + 1
        ScrollBar.vertical: ScrollBar {}

        WheelStepScroller {
            flickable: grid
        }

        delegate: Item {
            width: grid.cellWidth
            height: grid.cellHeight

            EmojiCell {
                anchors.fill: parent
                visible: index < panel.composerState.emojis.length
                emoji: visible ? panel.composerState.emojis[index] : ""
            }

            AbstractButton {
                objectName: "emojiBackspace"
                anchors.fill: parent
                visible: index === panel.composerState.emojis.length
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                background: Rectangle {
                    radius: 6
                    color: parent.hovered ? AppTheme.secondaryContainer : AppTheme.white
                }
                contentItem: Item {
                    IconImage {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        sourceSize: Qt.size(18, 18)
                        source: "qrc:/assets/icons/composer/backspace.svg"
                        color: AppTheme.secondaryText
                    }
                }
                onClicked: panel.composerState.deleteBackward()
            }
        }
    }
}
