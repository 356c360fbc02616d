import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Auth
import Varmesh.L10n
import Varmesh.Widgets

// The 6-digit code with its send button at the end of the input: "Send code", the seconds left
// after a code was sent, a spinner while the request runs.
ColumnLayout {
    id: root

    property alias scene: fieldState.scene
    property alias countryCode: fieldState.countryCode
    property alias phone: fieldState.phone
    property alias text: input.text
    property string errorText: ""
    readonly property alias fieldState: fieldState

    signal actionTriggered()

    spacing: 0

    VerificationCodeFieldState {
        id: fieldState

        onToastError: message => AppToast.error(root, message)
        onToastSuccess: message => AppToast.success(root, message)
    }

    AppText {
        text: AppTexts.texts.text("authCodeLabel")
        textStyle: FormStyles.fieldLabel
        Layout.fillWidth: true
    }

    FormTextInput {
        id: input

        objectName: "codeInput"
        Layout.fillWidth: true
        Layout.topMargin: 6
        rightPadding: sendButton.width + 12
        placeholderText: AppTexts.texts.text("authCodeHint")
        inputMethodHints: Qt.ImhDigitsOnly
        maximumLength: 6
        validator: RegularExpressionValidator {
            regularExpression: /[0-9]{0,6}/
        }
        hasError: root.errorText.length > 0
        onAccepted: root.actionTriggered()

        AbstractButton {
            id: sendButton

            objectName: "sendCodeButton"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            implicitHeight: implicitContentHeight + topPadding + bottomPadding
            padding: 6
            enabled: fieldState.canSend
            onClicked: fieldState.sendCode()

            contentItem: Item {
                implicitWidth: Math.max(label.implicitWidth, spinner.width)
                implicitHeight: label.implicitHeight

                AppText {
                    id: label

                    anchors.centerIn: parent
                    visible: !fieldState.sending
                    text: fieldState.buttonText
                    textStyle: fieldState.canSend ? FormStyles.link : FormStyles.linkDisabled
                }

                AppSpinner {
                    id: spinner

                    anchors.centerIn: parent
                    size: 16
                    visible: fieldState.sending
                }
            }

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
        }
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
