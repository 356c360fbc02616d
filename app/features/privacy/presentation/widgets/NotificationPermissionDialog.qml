import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// Asks whether the program may post notifications: Not Now (false) or Allow (true). A click
// outside does not dismiss it; Escape closes it without an answer (false).
AppDialog {
    id: dialog

    answer: false
    closePolicy: Popup.CloseOnEscape
    titleText: AppTexts.texts.text("notificationPermissionTitle")

    AppText {
        Layout.fillWidth: true
        text: AppTexts.texts.text("notificationPermissionText")
        variant: AppTextVariant.Body
    }

    actions: [
        AppButton {
            objectName: "notNowButton"
            variant: AppButtonVariant.Text
            label: AppTexts.texts.text("notificationPermissionNotNow")
            pressAction: () => dialog.closeWith(false)
        },
        AppButton {
            objectName: "allowButton"
            variant: AppButtonVariant.Primary
            label: AppTexts.texts.text("notificationPermissionAllow")
            pressAction: () => dialog.closeWith(true)
        }
    ]
}
