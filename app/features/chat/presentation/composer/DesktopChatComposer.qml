import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.ChatComposer
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The input area at the bottom of the chat page: a drag handle on its top edge that resizes it
// (the height is kept for every chat and every later run), the text field and the toolbar with
// the Emoji, Photo, File, Favorites, Contact Card and Translation tools and Send. Its behaviour
// is ChatComposerState's, given the page's state; the only state kept here is whether the emoji
// popup is open. Sizes are plain pixels.
Rectangle {
    id: composer

    // The page's ChatPageState.
    required property QtObject pageState
    property string hintText: AppTexts.texts.text("chatPageTypeMessage")
    readonly property alias composerState: state
    readonly property alias field: field
    property bool emojiPopupOpen: false
    readonly property real windowHeight: Window.window ? Window.window.height : 800

    function openEmojiPopup() {
        if (emojiPopupOpen || !emojiTool.visible || emojiTool.width <= 0 || !Window.window)
            return
        const corner = emojiTool.mapToItem(null, 0, 0)
        const place = state.emojiPopupPosition(
                        Qt.rect(corner.x, corner.y, emojiTool.width, emojiTool.height),
                        Qt.size(Window.window.width, Window.window.height))
        emojiPopupOpen = true
        emojiPopup.x = place.x
        emojiPopup.y = place.y
        emojiPopup.open()
    }

    implicitHeight: state.storedHeight >= 0 ? state.shownHeight(windowHeight) : 0
    color: AppTheme.surface

    ChatComposerState {
        id: state
        page: composer.pageState
        field: field
    }

    // A tap on the composer outside its controls takes the keyboard focus away.
    TapHandler {
        onTapped: composer.forceActiveFocus()
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: AppTheme.border
    }

    MouseArea {
        id: handle
        objectName: "composerDragHandle"

        property real lastY: 0

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 7
        cursorShape: Qt.SizeVerCursor
        preventStealing: true
        onPressed: mouse => lastY = mapToItem(null, mouse.x, mouse.y).y
        onPositionChanged: mouse => {
            const y = mapToItem(null, mouse.x, mouse.y).y
            state.dragTo(state.storedHeight - (y - lastY), composer.windowHeight)
            lastY = y
        }
        onReleased: state.persistHeight()
        onCanceled: state.persistHeight()
    }

    Rectangle {
        id: frame
        anchors.top: handle.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.bottomMargin: 12
        radius: 8
        color: AppTheme.white
        border.width: 1
        border.color: field.activeFocus ? AppTheme.brand : AppTheme.border

        ScrollView {
            id: scroll
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: toolbar.top
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.topMargin: 4

            TextArea {
                id: field
                objectName: "composerField"
                placeholderText: composer.hintText
                placeholderTextColor: AppTheme.tertiaryText
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font.pixelSize: 14
                color: AppTheme.ink
                selectByMouse: true
                persistentSelection: true
                selectionColor: AppTheme.brand
                selectedTextColor: AppTheme.white
                leftPadding: 0
                rightPadding: 0
                background: null
                Keys.onPressed: event => {
                    event.accepted = state.handleKey(event.key, event.modifiers,
                                                     event.isAutoRepeat)
                }

                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: contextMenu.popup()
                }
            }
        }

        RowLayout {
            id: toolbar
            objectName: "composerToolbar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 40
            spacing: 0

            Item {
                Layout.preferredWidth: 4
            }
            ComposerToolButton {
                id: emojiTool
                objectName: "emojiTool"
                iconSource: "qrc:/assets/icons/composer/mood.svg"
                label: AppTexts.texts.text("composerEmoji")
                highlighted: composer.emojiPopupOpen
                onClicked: composer.openEmojiPopup()
            }
            ComposerToolButton {
                objectName: "photoTool"
                iconSource: "qrc:/assets/icons/composer/image.svg"
                label: AppTexts.texts.text("composerPhoto")
                onClicked: state.pickPhotos()
            }
            ComposerToolButton {
                objectName: "fileTool"
                iconSource: "qrc:/assets/icons/composer/document.svg"
                label: AppTexts.texts.text("composerFile")
                onClicked: state.pickFile()
            }
            ComposerToolButton {
                objectName: "favoritesTool"
                iconSource: "qrc:/assets/icons/composer/star_outline.svg"
                label: AppTexts.texts.text("composerFavorites")
                onClicked: state.pickFavorite()
            }
            ComposerToolButton {
                objectName: "contactCardTool"
                iconSource: "qrc:/assets/icons/composer/contact_page.svg"
                label: AppTexts.texts.text("composerContactCard")
                onClicked: state.pickContactCard()
            }
            ComposerToolButton {
                objectName: "translationTool"
                iconSource: "qrc:/assets/icons/composer/translate.svg"
                label: AppTexts.texts.text("composerTranslation")
                onClicked: state.openTranslationSettings()
            }
            Item {
                Layout.fillWidth: true
            }
            AbstractButton {
                id: sendButton
                objectName: "sendButton"
                Layout.preferredHeight: 28
                enabled: state.canSend
                focusPolicy: Qt.NoFocus
                leftPadding: 14
                rightPadding: 14
                background: Rectangle {
                    radius: 6
                    color: sendButton.enabled ? AppTheme.brand : AppTheme.border
                    opacity: sendButton.pressed ? 0.85 : 1
                }
                contentItem: Text {
                    text: AppTexts.texts.text("composerSend")
                    color: sendButton.enabled ? AppTheme.white : AppTheme.tertiaryText
                    font.pixelSize: 13
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: state.send()
            }
            Item {
                Layout.preferredWidth: 8
            }
        }
    }

    AppMenu {
        id: contextMenu
        objectName: "composerContextMenu"

        AppMenuItem {
            text: AppTexts.texts.text("composerCut")
            enabled: field.selectedText.length > 0
            onTriggered: field.cut()
        }
        AppMenuItem {
            text: AppTexts.texts.text("composerCopy")
            enabled: field.selectedText.length > 0
            onTriggered: field.copy()
        }
        AppMenuItem {
            objectName: "composerPasteItem"
            text: AppTexts.texts.text("composerPaste")
            enabled: field.canPaste
            onTriggered: {
                field.paste()
                state.checkClipboardImage()
            }
        }
        AppMenuItem {
            text: AppTexts.texts.text("composerSelectAll")
            enabled: field.length > 0
            onTriggered: field.selectAll()
        }
    }

    Popup {
        id: emojiPopup
        objectName: "emojiPopup"
        parent: Overlay.overlay
        width: 384
        height: 320
        padding: 0
        modal: true
        dim: false
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: {
            composer.emojiPopupOpen = false
            field.forceActiveFocus()
        }

        Overlay.modal: Item {
            Accessible.role: Accessible.Button
            Accessible.name: AppTexts.texts.text("composerDismissMenu")
        }

        background: Item {
            SoftShadow {
                anchors.fill: parent
                radius: 10
                blur: 16
                offsetY: 4
                color: Qt.rgba(AppTheme.ink.r, AppTheme.ink.g, AppTheme.ink.b, 0.18)
            }
            Rectangle {
                anchors.fill: parent
                radius: 10
                color: AppTheme.white
            }
        }

        contentItem: ChatEmojiPanel {
            composerState: state
        }
    }
}
