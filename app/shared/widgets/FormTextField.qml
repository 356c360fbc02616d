import QtQuick
import QtQuick.Layouts
import Varmesh.Widgets

// A labelled text field: the label in the field-label style, 6 below it the framed input, and
// the validator's message under it while there is one.
ColumnLayout {
    id: root

    property string label: ""
    property alias text: input.text
    property alias hint: input.placeholderText
    property bool hidden: false
    property string errorText: ""
    // "next" or "done": what the keyboard's action does.
    property string keyboardAction: "done"
    property alias trailing: input.trailing
    property alias input: input

    signal actionTriggered()

    spacing: 0

    AppText {
        text: root.label
        textStyle: FormStyles.fieldLabel
        Layout.fillWidth: true
    }

    FormTextInput {
        id: input

        Layout.fillWidth: true
        Layout.topMargin: 6
        echoMode: root.hidden ? TextInput.Password : TextInput.Normal
        hasError: root.errorText.length > 0
        onAccepted: root.actionTriggered()
    }

    AppText {
        visible: root.errorText.length > 0
        text: root.errorText
        textStyle: FormStyles.error
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.leftMargin: 12
    }
}
