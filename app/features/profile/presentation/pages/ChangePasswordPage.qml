import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Profile
import Varmesh.Widgets

// Setting a new password: the password and its confirmation, checked when submitted.
ProfileSubPage {
    id: page

    readonly property alias pageState: pageState

    titleText: AppTexts.texts.text("securityChangePassword")
    contentMaxWidth: 420

    ChangePasswordPageState {
        id: pageState

        embedded: page.embedded
        onToastError: message => AppToast.error(page, message)
        onToastSuccess: message => AppToast.success(page, message)
    }

    FormTextField {
        id: passwordField

        objectName: "passwordField"
        Layout.fillWidth: true
        label: AppTexts.texts.text("securityPasswordLabel")
        hint: AppTexts.texts.text("securityPasswordHint")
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
        label: AppTexts.texts.text("securityConfirmLabel")
        hint: AppTexts.texts.text("securityConfirmHint")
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

    AppButton {
        objectName: "submitButton"
        Layout.fillWidth: true
        Layout.topMargin: 8
        expand: true
        loading: pageState.submitting
        label: AppTexts.texts.text("securitySubmit")
        pressAction: pageState.submitting ? null : () => pageState.submit()
    }
}
