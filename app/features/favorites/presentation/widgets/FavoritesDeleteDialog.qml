import QtQuick
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// Asks before something is dropped (the selected favourites, a note's unsaved text); answers
// true only through its confirming button, "Delete" unless the asker names it.
AppDialog {
    id: dialog

    property string message: ""
    property string confirmLabel: AppTexts.texts.text("favoritesDelete")

    AppText {
        objectName: "deleteQuestion"
        Layout.fillWidth: true
        text: dialog.message
        variant: AppTextVariant.Body
        wrapMode: Text.Wrap
    }

    actions: [
        AppButton {
            objectName: "cancelButton"
            variant: AppButtonVariant.Text
            label: AppTexts.texts.text("favoritesCancel")
            pressAction: () => dialog.closeWith(false)
        },
        AppButton {
            objectName: "deleteButton"
            variant: AppButtonVariant.Text
            child: Component {
                AppText {
                    text: dialog.confirmLabel
                    textColor: AppTheme.error
                }
            }
            pressAction: () => dialog.closeWith(true)
        }
    ]
}
