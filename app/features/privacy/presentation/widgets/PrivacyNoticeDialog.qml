import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// Told after Disagree: without agreeing the program cannot be used. Review Again closes the
// notice; Exit App ends the program at once.
AppDialog {
    id: dialog

    signal exitRequested

    parent: Overlay.overlay
    closePolicy: Popup.NoAutoClose
    titleText: AppTexts.texts.text("privacyNoticeTitle")
    onClosed: destroy()

    AppText {
        Layout.fillWidth: true
        text: AppTexts.texts.text("privacyNoticeText")
        variant: AppTextVariant.Body
    }

    actions: [
        AppButton {
            objectName: "reviewAgainButton"
            variant: AppButtonVariant.Text
            label: AppTexts.texts.text("privacyNoticeReviewAgain")
            pressAction: () => dialog.close()
        },
        AppButton {
            objectName: "exitAppButton"
            variant: AppButtonVariant.Text
            label: AppTexts.texts.text("privacyNoticeExitApp")
            pressAction: () => dialog.exitRequested()
        }
    ]
}
