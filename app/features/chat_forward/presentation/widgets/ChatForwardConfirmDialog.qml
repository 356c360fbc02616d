import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// Asks before a forward is sent: "Send to" and the chats' titles (at most three lines), an
// optional note of one or two lines, "Cancel" and "Send". Answers {"send", "note"}; closed any
// other way it answers nothing.
AppDialog {
    id: dialog
    objectName: "forwardConfirmDialog"

    // "Send to" and the titles, at most three lines.
    property string sendToText: ""

    AppText {
        objectName: "forwardSendTo"
        Layout.fillWidth: true
        text: dialog.sendToText
        variant: AppTextVariant.Subtitle
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
    }

    TextArea {
        id: note
        objectName: "forwardNote"
        Layout.fillWidth: true
        Layout.minimumHeight: 48
        Layout.maximumHeight: 72
        wrapMode: TextEdit.Wrap
        placeholderText: AppTexts.texts.text("chatForwardNoteHint")
        font.pixelSize: 14
        background: Rectangle {
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: note.activeFocus ? AppTheme.brand : AppTheme.border
        }
    }

    actions: [
        AppButton {
            objectName: "cancelButton"
            variant: AppButtonVariant.Text
            label: AppTexts.texts.text("chatActionCancel")
            pressAction: () => dialog.closeWith({ send: false, note: "" })
        },
        AppButton {
            objectName: "sendButton"
            variant: AppButtonVariant.Text
            label: AppTexts.texts.text("chatForwardSend")
            pressAction: () => dialog.closeWith({ send: true, note: note.text })
        }
    ]
}
