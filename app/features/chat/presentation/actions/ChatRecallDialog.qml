import QtQuick
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// Asks before a message is recalled; answers true only through "Recall".
AppDialog {
    id: dialog
    objectName: "recallDialog"

    actions: [
        AppButton {
            objectName: "cancelButton"
            variant: AppButtonVariant.Text
            label: AppTexts.texts.text("chatActionCancel")
            pressAction: () => dialog.closeWith(false)
        },
        AppButton {
            objectName: "recallButton"
            variant: AppButtonVariant.Text
            child: Component {
                AppText {
                    text: AppTexts.texts.text("chatActionRecall")
                    textColor: AppTheme.error
                }
            }
            pressAction: () => dialog.closeWith(true)
        }
    ]
}
