import QtQuick
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The account-deletion question. Nothing is deleted: Confirm only reports that the feature is
// not there yet.
AppDialog {
    id: dialog

    signal confirmed()

    titleText: AppTexts.texts.text("securityDeleteTitle")

    AppText {
        width: parent ? parent.width : implicitWidth
        text: AppTexts.texts.text("securityDeleteText")
        variant: AppTextVariant.Body
    }

    actions: [
        AppButton {
            objectName: "deleteCancelButton"
            variant: AppButtonVariant.Text
            label: AppTexts.texts.text("securityCancel")
            pressAction: () => dialog.close()
        },
        AppButton {
            objectName: "deleteConfirmButton"
            variant: AppButtonVariant.Text
            child: Component {
                AppText {
                    text: AppTexts.texts.text("securityConfirm")
                    textColor: AppTheme.error
                }
            }
            pressAction: () => {
                dialog.close()
                dialog.confirmed()
            }
        }
    ]
}
