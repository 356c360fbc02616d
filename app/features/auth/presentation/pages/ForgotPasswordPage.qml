import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Auth
import Varmesh.L10n
import Varmesh.Router
import Varmesh.Theme
import Varmesh.Widgets

// Setting a new password with a code sent to the phone: phone number, code, the new password
// and its confirmation, checked when the button is pressed. A reset goes back to sign-in.
Page {
    id: page

    readonly property alias pageState: pageState

    ForgotPasswordPageState {
        id: pageState

        onToastError: message => AppToast.error(page, message)
        onToastSuccess: message => AppToast.success(page, message)
        onFinished: AppRouter.pop()
    }

    background: Rectangle {
        color: "white"
    }

    header: Rectangle {
        implicitHeight: 56
        color: "white"

        AppButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            visible: AppRouter.canPop()
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/common/arrow_back.svg"
            pressAction: () => AppRouter.pop()
        }

        AppText {
            anchors.centerIn: parent
            text: AppTexts.texts.text("authResetTitle")
            textStyle: FormStyles.appBarTitle
        }
    }

    KeyboardDismissScope {
        anchors.fill: parent

        Flickable {
            id: scroller

            WheelStepScroller {
                flickable: scroller
            }

            anchors.fill: parent
            contentWidth: width
            contentHeight: content.implicitHeight + 2 * 24
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: content

                width: Math.min(scroller.width - 2 * 24, 420)
                x: (scroller.width - width) / 2
                y: 24
                spacing: 16

                PhoneNumberField {
                    id: phoneField

                    objectName: "phoneField"
                    Layout.fillWidth: true
                    countryCode: pageState.countryCode
                    countryCodes: pageState.countryCodes
                    countryLabel: pageState.countryLabel
                    errorText: pageState.phoneError
                    onCountryChosen: code => pageState.countryCode = code
                    onTextChanged: pageState.phone = text
                    onActionTriggered: codeField.forceActiveFocus()
                }

                VerificationCodeField {
                    id: codeField

                    objectName: "codeField"
                    Layout.fillWidth: true
                    scene: "forgot_password"
                    countryCode: pageState.countryCode
                    phone: pageState.phone
                    errorText: pageState.codeError
                    onTextChanged: pageState.code = text
                    onActionTriggered: passwordField.input.forceActiveFocus()
                }

                FormTextField {
                    id: passwordField

                    objectName: "passwordField"
                    Layout.fillWidth: true
                    label: AppTexts.texts.text("authPasswordLabel")
                    hint: AppTexts.texts.text("authNewPasswordHint")
                    hidden: pageState.passwordHidden
                    errorText: pageState.passwordError
                    keyboardAction: "next"
                    onTextChanged: pageState.password = text
                    onActionTriggered: confirmationField.input.forceActiveFocus()
                    trailing: Component {
                        AppToolButton {
                            implicitWidth: 32
                            implicitHeight: 32
                            padding: 0
                            onClicked: pageState.passwordHidden = !pageState.passwordHidden
                            contentItem: PasswordEyeIcon {
                                crossed: pageState.passwordHidden
                            }
                        }
                    }
                }

                FormTextField {
                    id: confirmationField

                    objectName: "confirmationField"
                    Layout.fillWidth: true
                    label: AppTexts.texts.text("authConfirmLabel")
                    hint: AppTexts.texts.text("authConfirmHint")
                    hidden: pageState.confirmationHidden
                    errorText: pageState.confirmationError
                    keyboardAction: "done"
                    onTextChanged: pageState.confirmation = text
                    onActionTriggered: pageState.submit()
                    trailing: Component {
                        AppToolButton {
                            implicitWidth: 32
                            implicitHeight: 32
                            padding: 0
                            onClicked: pageState.confirmationHidden = !pageState.confirmationHidden
                            contentItem: PasswordEyeIcon {
                                crossed: pageState.confirmationHidden
                            }
                        }
                    }
                }

                AuthGradientButton {
                    objectName: "resetButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    label: AppTexts.texts.text("authResetTitle")
                    busy: pageState.submitting
                    onSubmitted: {
                        page.forceActiveFocus()
                        pageState.submit()
                    }
                }
            }
        }
    }
}
