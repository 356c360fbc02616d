import QtQuick
import QtQuick.Controls.Material
import Varmesh.Chat
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// Writing a message: a text field of several lines where Enter sends and Shift+Enter starts a
// new line, and a Send button. What was typed goes to the chat holder through the page state.
Rectangle {
    id: composer

    required property ChatPageState pageState

    function send() {
        const text = field.text
        if (text.trim().length === 0)
            return
        composer.pageState.sendText(text)
        field.clear()
    }

    implicitHeight: 132
    color: AppTheme.surface

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: AppTheme.border
    }

    ScrollView {
        id: scroll
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: sendButton.top
        anchors.margins: 12
        anchors.bottomMargin: 4

        TextArea {
            id: field
            objectName: "composerField"
            placeholderText: AppTexts.texts.text("chatPageTypeMessage")
            wrapMode: TextEdit.Wrap
            font.pixelSize: 14
            background: null
            Keys.onPressed: event => {
                if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                    return
                event.accepted = true
                if (event.modifiers & Qt.ShiftModifier) {
                    field.remove(field.selectionStart, field.selectionEnd)
                    field.insert(field.cursorPosition, "\n")
                } else {
                    composer.send()
                }
            }
        }
    }

    AppButton {
        id: sendButton
        objectName: "sendButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        variant: AppButtonVariant.Primary
        enabled: field.text.trim().length > 0
        label: AppTexts.texts.text("chatPageSend")
        pressAction: () => composer.send()
    }
}
