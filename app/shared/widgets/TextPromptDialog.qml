import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Theme
import Varmesh.Widgets

// Asks for a short text (a remark, a request's message): the field starts with `initialText`,
// takes at most `maxLength` characters and counts them. Answers the field's text through the
// confirming action or Enter; Cancel and dismissing answer nothing.
AppDialog {
    id: dialog

    property string hint: ""
    property string initialText: ""
    property string cancelLabel: ""
    property string confirmLabel: ""
    property int maxLength: 32767

    onOpened: {
        field.forceActiveFocus()
        field.selectAll()
    }

    TextField {
        id: field
        objectName: "dialogTextField"
        Layout.fillWidth: true
        text: dialog.initialText
        placeholderText: dialog.hint
        maximumLength: dialog.maxLength
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
        onAccepted: dialog.closeWith(text)
    }

    AppText {
        objectName: "dialogTextCounter"
        Layout.alignment: Qt.AlignRight
        text: field.length + "/" + dialog.maxLength
        variant: AppTextVariant.Caption
        wrapMode: Text.NoWrap
    }

    actions: [
        AppButton {
            objectName: "textCancelButton"
            variant: AppButtonVariant.Text
            label: dialog.cancelLabel
            pressAction: () => dialog.closeWith(undefined)
        },
        AppButton {
            objectName: "textConfirmButton"
            variant: AppButtonVariant.Text
            label: dialog.confirmLabel
            pressAction: () => dialog.closeWith(field.text)
        }
    ]
}
