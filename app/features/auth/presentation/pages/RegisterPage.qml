import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Auth
import Varmesh.L10n
import Varmesh.Legal
import Varmesh.Router
import Varmesh.Theme
import Varmesh.Widgets

// Creating an account with a code sent to the phone: phone number, code, password, its
// confirmation and the agreement. A new account is signed in and the router leaves the page.
Page {
    id: page

    readonly property alias pageState: pageState

    RegisterPageState {
        id: pageState

        onToastError: message => AppToast.error(page, message)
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
            text: AppTexts.texts.text("authRegisterAppBarTitle")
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
                spacing: 0

                AppText {
                    Layout.fillWidth: true
                    objectName: "pageTitle"
                    text: AppTexts.texts.text("authRegisterTitle")
                    textStyle: FormStyles.pageTitle
                }

                PhoneNumberField {
                    id: phoneField

                    objectName: "phoneField"
                    Layout.fillWidth: true
                    Layout.topMargin: 24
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
                    Layout.topMargin: 16
                    scene: "register"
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
                    Layout.topMargin: 16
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
                    Layout.topMargin: 16
                    label: AppTexts.texts.text("authConfirmLabel")
                    hint: AppTexts.texts.text("authConfirmHint")
                    hidden: pageState.confirmationHidden
                    errorText: pageState.confirmationError
                    keyboardAction: "next"
                    onTextChanged: pageState.confirmation = text
                    onActionTriggered: registerButton.forceActiveFocus()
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

                AgreementCheckboxRow {
                    objectName: "agreement"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    checked: pageState.agreed
                    onToggled: checked => pageState.agreed = checked
                    onTermsRequested: AgreementNavigation.openTermsOfService()
                    onPrivacyRequested: AgreementNavigation.openPrivacyPolicy()
                }

                AuthGradientButton {
                    id: registerButton

                    objectName: "registerButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    label: AppTexts.texts.text("authRegisterButton")
                    busy: pageState.submitting
                    onSubmitted: {
                        page.forceActiveFocus()
                        pageState.submit()
                    }
                }

                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 16
                    spacing: 4

                    AppText {
                        text: AppTexts.texts.text("authHaveAccount")
                        textStyle: FormStyles.agreement
                    }

                    AppButton {
                        objectName: "backToSignInButton"
                        variant: AppButtonVariant.Text
                        label: AppTexts.texts.text("authBackToSignIn")
                        pressAction: () => AppRouter.pop()
                    }
                }
            }
        }
    }
}
