import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Auth
import Varmesh.L10n
import Varmesh.Widgets

// The phone number with its country code: the label, a row of the code picker (120 wide) and
// the number input, the validator's message, and the selected code's label as a caption.
ColumnLayout {
    id: root

    property string countryCode: "+86"
    property var countryCodes: ["+86", "+7", "+1"]
    property string countryLabel: ""
    property alias text: input.text
    property string errorText: ""

    signal countryChosen(string code)
    signal actionTriggered()

    spacing: 0

    AppText {
        text: AppTexts.texts.text("authPhoneLabel")
        textStyle: FormStyles.fieldLabel
        Layout.fillWidth: true
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 6
        spacing: 8

        AppComboBox {
            id: picker

            Layout.preferredWidth: 120
            Layout.preferredHeight: input.height
            model: root.countryCodes
            currentIndex: Math.max(0, root.countryCodes.indexOf(root.countryCode))
            font.pixelSize: FormStyles.fieldInput.pixelSize
            Material.accent: FormStyles.teal
            onActivated: index => root.countryChosen(root.countryCodes[index])

            background: Rectangle {
                radius: 10
                color: "white"
                border.width: picker.activeFocus ? 1.5 : 1.0
                border.color: picker.activeFocus ? FormStyles.teal : FormStyles.fieldBorder
            }
        }

        FormTextInput {
            id: input

            Layout.fillWidth: true
            placeholderText: AppTexts.texts.text("authPhoneHint")
            inputMethodHints: Qt.ImhDialableCharactersOnly
            hasError: root.errorText.length > 0
            onAccepted: root.actionTriggered()
        }
    }

    AppText {
        visible: root.errorText.length > 0
        text: root.errorText
        textStyle: FormStyles.error
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.leftMargin: 128 + 12
    }

    AppText {
        objectName: "countryCaption"
        text: root.countryLabel
        textStyle: FormStyles.fieldCaption
        Layout.fillWidth: true
        Layout.topMargin: 6
    }
}
