import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.ChatInfo
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// Asks for a group's new name: the field starts focused with the current name and takes at most
// 30 user-perceived characters. Save and Enter answer the trimmed name unless it is empty or too
// long (an information toast, and the dialog stays); Cancel and dismissing answer nothing.
AppDialog {
    id: dialog

    property string initialName: ""

    titleText: AppTexts.texts.text("chatInfoEditGroupName")

    function submit() {
        const key = rules.problemKey(field.text)
        if (key.length > 0) {
            AppToast.info(field, AppTexts.texts.text(key))
            return
        }
        dialog.closeWith(field.text.trim())
    }

    GroupNameField {
        id: rules
    }

    onOpened: {
        field.forceActiveFocus()
        field.selectAll()
    }

    TextField {
        id: field
        objectName: "groupNameField"
        Layout.fillWidth: true
        text: dialog.initialName
        placeholderText: AppTexts.texts.text("chatInfoEnterGroupName")
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
        onTextEdited: {
            const kept = rules.limited(text)
            if (kept !== text) {
                text = kept
            }
        }
        onAccepted: dialog.submit()
    }

    AppText {
        objectName: "groupNameCounter"
        Layout.alignment: Qt.AlignRight
        text: rules.count(field.text) + "/" + rules.maxCharacters
        variant: AppTextVariant.Caption
        wrapMode: Text.NoWrap
    }

    actions: [
        AppButton {
            objectName: "renameCancelButton"
            variant: AppButtonVariant.Text
            label: AppTexts.texts.text("chatInfoCancel")
            pressAction: () => dialog.closeWith(undefined)
        },
        AppButton {
            objectName: "renameSaveButton"
            variant: AppButtonVariant.Text
            label: AppTexts.texts.text("chatInfoSave")
            pressAction: () => dialog.submit()
        }
    ]
}
