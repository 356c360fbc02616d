import QtQuick
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// Asks before the selected favourites are deleted; answers true only through "Delete".
AppDialog {
    id: dialog

    property string message: ""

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
                    text: AppTexts.texts.text("favoritesDelete")
                    textColor: AppTheme.error
                }
            }
            pressAction: () => dialog.closeWith(true)
        }
    ]
}
